#include "ui/qt/dialog_units.h"

#include <gtest/gtest.h>

TEST(MulDiv, RoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {300, 6, 4, 450}, {5, 7, 4, 9},   {3, 6, 4, 5},      {1, 6, 4, 2}, {1, 5, 4, 1},
        {-3, 6, 4, -5},   {3, -6, 4, -5}, {228, 13, 8, 371}, {7, 3, 0, 0}, {0, 9, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
}

TEST(DialogBaseUnits, AverageLetterWidthRoundedAsWindowsDoes) {
    struct Case {
        int lettersWidth, height, expectedX;
    };
    // (width / 26 + 1) / 2 in integers: 312 -> 6, 338 -> 7, 337 -> 6 (337 / 26 = 12).
    const Case cases[] = {{312, 13, 6}, {338, 13, 7}, {337, 15, 6}, {0, 0, 0}};
    for (const Case& c : cases) {
        const DialogBaseUnits base = dialogBaseUnitsFromMetrics(c.lettersWidth, c.height);
        EXPECT_EQ(base.x, c.expectedX) << c.lettersWidth;
        EXPECT_EQ(base.y, c.height);
    }
}

TEST(DialogBaseUnits, EachValueConvertedOnItsOwn) {
    // The hint box of the main dialog: 15, 89, 271 x 101 units with base units 6 x 13.
    EXPECT_EQ(dialogUnitsToPixels(15, 89, 271, 101, {6, 13}), QRect(23, 145, 407, 164));
    // Left and width round separately, so the right edge is not rounded from x + width.
    EXPECT_EQ(dialogUnitsToPixels(1, 1, 1, 1, {7, 13}), QRect(2, 2, 2, 2));
}
