#include "update/firmware_image.h"

#include "resources/resource_data.h"
#include "update/firmware_image_override.h"

namespace {
const FirmwareImage* imageOverride = nullptr;
}  // namespace

void overrideFirmwareImage(const FirmwareImage* image) { imageOverride = image; }

FirmwareImage loadFirmwareImage() {
    if (imageOverride != nullptr) return *imageOverride;
    const ResourceBytes resource = firmwareImageResource();
    return FirmwareImage{resource.data, resource.length};
}

bool firmwareImageUsable(const FirmwareImage& image) {
    // The unit takes whole 4-byte words; a ragged tail would be dropped without a word.
    return image.data != nullptr && image.length > 0 && image.length % 4 == 0;
}
