/*
 * Checks keyedLogoImage, which scales the logo bitmap to a given size and drops its green key
 * colour. At every tested size, each result pixel must be either fully transparent or exactly the
 * logo's red. Zero sizes and null bitmaps must give a null image.
 */
#include "ui/qt/logo_painter.h"

#include <gtest/gtest.h>

namespace {

const QRgb green = qRgb(0, 255, 0);
const QRgb red = qRgb(200, 10, 30);

}  // namespace

TEST(LogoKeying, NoGreenAndNoBlendAtAnyScale) {
    QImage bitmap(4, 2, QImage::Format_RGB32);
    // A 4 x 2 checkerboard of key green and red, so any smoothing while scaling would mix the two
    // into in-between colours or partial alpha.
    const QRgb pixels[2][4] = {{green, red, green, red}, {red, green, red, green}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) bitmap.setPixel(x, y, pixels[y][x]);

    // The sizes are the same size, a halving to 2 x 1, an uneven enlargement and an unequal
    // stretch, so both shrinking and growing are covered.
    for (const QSize size : {QSize(4, 2), QSize(2, 1), QSize(13, 7), QSize(3, 5)}) {
        const QImage keyed = keyedLogoImage(bitmap, size.width(), size.height());
        ASSERT_EQ(keyed.size(), size);
        int transparent = 0;
        for (int y = 0; y < keyed.height(); ++y) {
            for (int x = 0; x < keyed.width(); ++x) {
                const QRgb pixel = keyed.pixel(x, y);
                // Every pixel is either left out entirely or exactly a logo colour.
                if (qAlpha(pixel) == 0) {
                    ++transparent;
                } else {
                    EXPECT_EQ(pixel, red) << size.width() << "x" << size.height() << " at " << x << "," << y;
                }
            }
        }
        // At least one green source pixel must leave a hole at each size, even at 2 x 1 where only
        // two pixels remain.
        EXPECT_GT(transparent, 0) << size.width() << "x" << size.height();
    }
}

TEST(LogoKeying, NothingToDrawForEmptySizes) {
    QImage bitmap(2, 2, QImage::Format_RGB32);
    bitmap.fill(red);
    // A zero width yields a null image here, as does a null source bitmap below, rather than an
    // empty transparent image.
    EXPECT_TRUE(keyedLogoImage(bitmap, 0, 5).isNull());
    EXPECT_TRUE(keyedLogoImage(QImage(), 5, 5).isNull());
}
