// Raw resources the program carries: the firmware image, the logo bitmap, the icon.
#pragma once

#include <cstdint>

struct ResourceBytes {
    const std::uint8_t* data;
    std::uint32_t length;
};

// Firmware image 128 (opaque, sent unchanged).
ResourceBytes firmwareImageResource();
// Logo bitmap 121 as a complete .bmp file (file header + 40-byte info header + pixels).
ResourceBytes logoBitmapResource();
// Icon group 123 as a complete .ico file (directory + images 1-8).
ResourceBytes iconResource();
