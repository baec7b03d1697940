/*
 * Builds the version group's texts from a unit snapshot. The model name is looked up by product
 * id, and the unit firmware, ESC bootloader and ESC firmware versions are formatted as UTF-16
 * strings.
 */
#include "ui/version_fields.h"

#include "link/device_table.h"

namespace {

constexpr int versionBufferSize = 32;

std::u16string wideVersion(std::uint32_t version) {
    char16_t text[versionBufferSize];
    formatVersion(version, text, versionBufferSize);
    return text;
}

}  // namespace

VersionFieldTexts versionFieldTexts(const UnitSnapshot& unit) {
    VersionFieldTexts texts;
    // Only a unit of the table is ever opened; the TUNE-CUBE's name stands for any other.
    const UnitModel* model = findUnitModel(unitVendorId, unit.productId);
    texts.unitName = model != nullptr ? model->name : unitModels[1].name;
    texts.unitVersion = wideVersion(unit.unitFirmwareVersion);
    texts.bootloaderVersion = wideVersion(unit.escBootloaderVersion);
    // An ESC without firmware shows the dash text instead of a formatted noFirmwareVersion.
    texts.escVersion = unit.escFirmwareVersion == noFirmwareVersion ? std::u16string(noFirmwareText)
                                                                    : wideVersion(unit.escFirmwareVersion);
    return texts;
}
