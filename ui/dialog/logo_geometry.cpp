#include "ui/dialog/logo_geometry.h"

LogoPlacement computeLogoPlacement(std::int32_t bitmapWidth, std::int32_t bitmapHeight, const ScreenRect& dialog,
                                   const ScreenRect& groupBox, std::int32_t frameWidth, std::int32_t captionHeight) {
    LogoPlacement placement{};
    // The free area right of the group box, less a margin, but never more than half the
    // bitmap's width: the logo is only ever shrunk.
    std::int32_t width = dialog.right - groupBox.right - 10;
    const std::int32_t halfBitmapWidth = bitmapWidth >> 1;
    if (width > halfBitmapWidth) width = halfBitmapWidth;
    placement.width = width;
    // Division first, then the multiplication, truncated: 182 / 365 * 122 gives 60.
    placement.height =
        bitmapWidth > 0 ? static_cast<std::int32_t>(static_cast<double>(width) / bitmapWidth * bitmapHeight) : 0;
    // Client coordinates: the horizontal origin drops the frame, the vertical one only the caption.
    placement.x = groupBox.right - (frameWidth + dialog.left) + 20;
    placement.y = groupBox.top - (captionHeight + dialog.top);
    return placement;
}
