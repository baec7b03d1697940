// What the version group shows of a unit: its name in the unit label and the three versions.
// The dialog writes these into its fields; the terminal prints the same.
#pragma once

#include <string>

#include "link/unit_identity.h"

struct VersionFieldTexts {
    std::u16string unitName;
    std::u16string unitVersion;
    std::u16string bootloaderVersion;
    std::u16string escVersion;
};

VersionFieldTexts versionFieldTexts(const UnitSnapshot& unit);
