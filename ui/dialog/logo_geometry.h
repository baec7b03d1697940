// Where the logo goes on the main dialog and how large it is drawn.
#pragma once

#include <cstdint>

#include "ui/dialog/window_port.h"

struct LogoPlacement {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

// dialog: outer rectangle of the main dialog; groupBox: the version group box, both in
// screen coordinates; frameWidth and captionHeight: the system's dialog frame width and
// caption height. The result is in the dialog's client coordinates.
LogoPlacement computeLogoPlacement(std::int32_t bitmapWidth, std::int32_t bitmapHeight, const ScreenRect& dialog,
                                   const ScreenRect& groupBox, std::int32_t frameWidth, std::int32_t captionHeight);

// The transparent key colour of the logo: pure green.
constexpr std::uint8_t logoKeyRed = 0;
constexpr std::uint8_t logoKeyGreen = 255;
constexpr std::uint8_t logoKeyBlue = 0;
