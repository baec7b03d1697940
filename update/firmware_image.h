// The firmware image the program carries.
#pragma once

#include <cstdint>

// The version the embedded image carries (shown as 2.0).
constexpr std::uint16_t imageFirmwareVersion = 0x0200;

struct FirmwareImage {
    const std::uint8_t* data;
    std::uint32_t length;
};

FirmwareImage loadFirmwareImage();
// Whether an image can be sent at all: present, not empty, a whole number of 4-byte words.
bool firmwareImageUsable(const FirmwareImage& image);
