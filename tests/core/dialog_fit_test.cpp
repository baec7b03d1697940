// How far the main dialog grows for its texts: the smallest scale at which every control is as
// wide as its text needs, never smaller than the template's own layout.
#include "ui/dialog/dialog_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/dialog/control_ids.h"

namespace {

TEST(DialogFit, TheSmallestScaleAtWhichEveryTextFits) {
    struct Case {
        const char* what;
        std::vector<TextNeed> needs;
        int baseUnitX;
        int expected;
    };
    // At base unit 6, 60 units are 90 pixels; each 64th of scale adds 60 * 6 / 256 = 1.4 pixels.
    const Case cases[] = {
        {"nothing to fit", {}, 6, 64},
        {"every text fits as laid out", {{60, 90}, {50, 10}}, 6, 64},
        {"never smaller than the template", {{60, 1}}, 6, 64},
        // 95 pixels in 60 units: 60 * 6 * 68 / 256 = 95.6 rounds to 96; at 67, 94.2 to 94.
        {"one label a little too wide", {{60, 95}}, 6, 68},
        {"the widest need decides", {{60, 95}, {49, 80}, {50, 62}}, 6, 70},
        {"a wider base unit needs less", {{60, 95}}, 7, 64},
        {"a font beyond any fit stops at the largest", {{60, 100000}}, 6, largestDialogScale},
    };
    for (const Case& c : cases) {
        const int scale = dialogScaleFor(c.needs, c.baseUnitX);
        EXPECT_EQ(scale, c.expected) << c.what;
        for (const TextNeed& need : c.needs) {
            if (scale < largestDialogScale) {
                EXPECT_GE(scaledDialogPixelsX(need.controlWidthDialogUnits, c.baseUnitX, scale), need.neededPixels)
                    << c.what;
            }
        }
    }
}

TEST(DialogFit, ScaledPixelsRoundAsTheDialogMappingDoes) {
    // At the template's own scale the mapping is the plain one: MulDiv(v, base, 4) and (v, base, 8).
    EXPECT_EQ(scaledDialogPixelsX(271, 6, dialogScaleUnit), 407);
    EXPECT_EQ(scaledDialogPixelsY(101, 13, dialogScaleUnit), 164);
    // Twice the scale, twice the size; negative positions round away from zero.
    EXPECT_EQ(scaledDialogPixelsX(300, 6, 2 * dialogScaleUnit), 900);
    EXPECT_EQ(scaledDialogPixelsX(-1, 6, dialogScaleUnit), -2);
}

std::vector<std::u16string> textsOf(const std::vector<FixedText>& texts, int controlId) {
    std::vector<std::u16string> found;
    for (const FixedText& text : texts) {
        if (text.controlId == controlId) found.push_back(text.text);
    }
    return found;
}

bool holds(const std::vector<std::u16string>& texts, const std::u16string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(DialogFit, EveryStateOfEachFixedTextIsMeasured) {
    struct Case {
        Language language;
        int controlId;
        std::u16string text;
    };
    const Case cases[] = {
        {Language::English, control::unitLabel, u"programming unit"},
        {Language::German, control::unitLabel, u"Programmiereinheit"},
        {Language::German, control::unitLabel, u"TUNEPUCK"},
        {Language::German, control::unitLabel, u"TUNE-CUBE"},
        {Language::German, control::bootloaderLabel, u"Regler-Bootloader"},
        {Language::English, control::escLabel, u"ESC"},
        {Language::German, control::hintCaption, u"Hinweisfenster:"},
        {Language::German, control::versionGroupBox, u"Installierte Firmware Versionen"},
        {Language::German, control::closeButton, u"Beenden"},
        {Language::English, control::updateButton, u"Update"},
        {Language::English, control::unitVersionField, u"255.255.255"},
        {Language::German, control::escVersionField, u"----------"},
    };
    for (const Case& c : cases) {
        const std::vector<FixedText> texts = mainDialogFixedTexts(c.language);
        EXPECT_TRUE(holds(textsOf(texts, c.controlId), c.text)) << c.controlId;
    }
    // Each language measures its own texts alone.
    EXPECT_FALSE(holds(textsOf(mainDialogFixedTexts(Language::English), control::closeButton), u"Beenden"));
}

}  // namespace
