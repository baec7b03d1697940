// What the version group shows of a unit: its name in the unit label and the three versions.
// The dialog writes these into its fields; the terminal prints the same.
#pragma once

#include <string>

#include "link/unit_identity.h"

// What the ESC's version field shows for an ESC without firmware.
inline constexpr char16_t noFirmwareText[] = u"----------";

struct VersionFieldTexts {
    std::u16string unitName;
    std::u16string unitVersion;
    std::u16string bootloaderVersion;
    std::u16string escVersion;
};

VersionFieldTexts versionFieldTexts(const UnitSnapshot& unit);
