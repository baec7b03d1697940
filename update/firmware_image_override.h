// Lets tests send images the program never ships (empty, odd lengths, a few bytes).
#pragma once

#include "update/firmware_image.h"

// From now on loadFirmwareImage returns `image`; nullptr returns to the embedded image.
void overrideFirmwareImage(const FirmwareImage* image);
