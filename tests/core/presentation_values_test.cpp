// Pure pieces of the main window: the logo's placement and the window title.
#include <gtest/gtest.h>

#include <string>

#include "resources/catalogue.h"
#include "ui/dialog/logo_geometry.h"
#include "ui/dialog/main_dialog.h"

namespace {

// Width is the smaller of half the bitmap (365 / 2 = 182) and the free width less 10. Height keeps
// the bitmap's ratio, truncated: 182 * 122 / 365 = 60.8 gives 60, and 100 * 122 / 365 = 33.4 gives
// 33.
TEST(LogoPlacement, ShrinksToHalfTheBitmapAtMostAndTruncatesTheHeight) {
    const struct {
        std::int32_t freeWidth;  // dialog.right - groupBox.right
        std::int32_t width;
        std::int32_t height;
    } cases[] = {{192, 182, 60}, {400, 182, 60}, {191, 181, 60}, {110, 100, 33}, {10, 0, 0}};
    for (const auto& c : cases) {
        const ScreenRect dialog{270, 150, 500 + c.freeWidth, 600};
        const ScreenRect groupBox{300, 200, 500, 400};
        const LogoPlacement placement = computeLogoPlacement(365, 122, dialog, groupBox, 3, 22);
        EXPECT_EQ(placement.width, c.width) << c.freeWidth;
        EXPECT_EQ(placement.height, c.height) << c.freeWidth;
    }
}

// x = groupBox.right - (frame + dialog.left) + 20, so 500 - 273 + 20 = 247 at frame 3. y subtracts
// only the caption height 22 and no frame: 240 - 150 - 22 = 68.
TEST(LogoPlacement, OriginDropsTheFrameHorizontallyAndOnlyTheCaptionVertically) {
    const ScreenRect dialog{270, 150, 800, 600};
    const ScreenRect groupBox{300, 240, 500, 400};
    for (std::int32_t frame : {3, 8}) {
        const LogoPlacement placement = computeLogoPlacement(365, 122, dialog, groupBox, frame, 22);
        EXPECT_EQ(placement.x, 500 - (frame + 270) + 20);
        EXPECT_EQ(placement.y, 240 - 150 - 22);
    }
    EXPECT_EQ(computeLogoPlacement(365, 122, dialog, groupBox, 3, 22).x, 247);
}

// A zero-size bitmap gives a zero-size logo whatever the space around it.
TEST(LogoPlacement, AnEmptyBitmapDrawsNothing) {
    const LogoPlacement placement = computeLogoPlacement(0, 0, {0, 0, 800, 600}, {0, 0, 500, 400}, 3, 22);
    EXPECT_EQ(placement.width, 0);
    EXPECT_EQ(placement.height, 0);
}

// The title reads the same whichever language is in use.
TEST(WindowTitle, NamesTheModelAndTheImageVersionInEitherLanguage) {
    for (Language language : {Language::English, Language::German}) {
        useLanguage(language);
        char16_t title[256];
        formatWindowTitle(title, 256);
        EXPECT_EQ(std::u16string(title), u"ZELMARIN MIRALO 60 Firmware Updater 2.0 ");
    }
    useLanguage(Language::English);
}

}  // namespace
