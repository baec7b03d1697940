#include "resources/dialog_template.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint32_t wsChild = 0x40000000, wsVisible = 0x10000000, wsDisabled = 0x08000000, wsTabStop = 0x00010000,
                        wsThickFrame = 0x00040000, wsMinimizeBox = 0x00020000, wsMaximizeBox = 0x00010000,
                        esReadOnly = 0x0800, esMultiline = 0x0004, wsVScroll = 0x00200000;

TEST(DialogTemplate, MainDialogControlsInTabOrder) {
    struct Expected {
        int id;
        std::string className;
        std::u16string english, german;
        int x, y, width, height;
        std::uint32_t style, extendedStyle;
    };
    const Expected expected[] = {
        {2, "button", u"Close", u"Beenden", 157, 199, 50, 14, 0x50030001, 0},
        {1002, "button", u"Update", u"Update", 61, 199, 50, 14, 0x58010000, 0},
        {40010, "static", u"Firmware 1:", u"Firmware 1:", 22, 24, 60, 8, 0x50020000, 0},
        {1005, "static", u"Firmware 2:", u"Firmware 2:", 22, 37, 60, 8, 0x50020000, 0},
        {40013, "static", u"0.00.00", u"0.00.00", 90, 24, 50, 8, 0x50020000, 0x1000},
        {40014, "static", u"0.00.00", u"0.00.00", 90, 37, 50, 8, 0x50020000, 0x1000},
        {40004, "edit", u"", u"", 15, 89, 271, 101, 0x50A00844, 0},
        {-1, "static", u"Hint:", u"Hinweisfenster:", 15, 79, 49, 8, 0x50020000, 0},
        {40007, "button", u"Installed firmware version", u"Installierte Firmware Versionen", 15, 10, 135, 57,
         0x50020007, 0},
        {40011, "static", u"Firmware 3:", u"Firmware 3:", 22, 50, 60, 8, 0x50020000, 0},
        {40015, "static", u"0.00.00", u"0.00.00", 90, 50, 50, 8, 0x50020000, 0x1000},
    };
    const DialogTemplate& dialog = mainDialogTemplate;
    ASSERT_EQ(dialog.controlCount, static_cast<int>(std::size(expected)));
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlTemplate& c = dialog.controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.id, e.id) << i;
        EXPECT_EQ(c.className, e.className) << i;
        EXPECT_EQ(std::u16string(c.textEnglish), e.english) << i;
        EXPECT_EQ(std::u16string(c.textGerman), e.german) << i;
        EXPECT_EQ(c.x, e.x) << i;
        EXPECT_EQ(c.y, e.y) << i;
        EXPECT_EQ(c.width, e.width) << i;
        EXPECT_EQ(c.height, e.height) << i;
        EXPECT_EQ(c.style, e.style) << i;
        EXPECT_EQ(c.extendedStyle, e.extendedStyle) << i;
    }
}

TEST(DialogTemplate, MainDialogIsAFixedCentredModalWindow) {
    const DialogTemplate& dialog = mainDialogTemplate;
    EXPECT_EQ(dialog.id, 110);
    EXPECT_TRUE(dialog.extended);
    EXPECT_EQ(dialog.style, 0x80C808C8u);
    EXPECT_EQ(dialog.style & (wsThickFrame | wsMinimizeBox | wsMaximizeBox | wsVisible), 0u);
    EXPECT_EQ(dialog.extendedStyle, 0u);
    EXPECT_EQ(dialog.width, 300);
    EXPECT_EQ(dialog.height, 228);
    EXPECT_EQ(std::u16string(dialog.captionEnglish), u"ZELMARIN firmware updater");
    EXPECT_EQ(std::u16string(dialog.captionGerman), u"ZELMARIN Firmware Updater");
    EXPECT_EQ(std::u16string(dialog.fontName), u"MS Shell Dlg");
    EXPECT_EQ(dialog.fontPointSize, 8);
    EXPECT_EQ(dialog.fontWeight, 0);
    EXPECT_FALSE(dialog.fontItalic);
    EXPECT_EQ(dialog.fontCharset, 1);
}

TEST(DialogTemplate, MainDialogControlsFitAndBehave) {
    const DialogTemplate& dialog = mainDialogTemplate;
    int firstTabStop = -1;
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlTemplate& c = dialog.controls[i];
        EXPECT_EQ(c.style & (wsChild | wsVisible), wsChild | wsVisible) << c.id;
        EXPECT_GE(c.x, 0) << c.id;
        EXPECT_GE(c.y, 0) << c.id;
        EXPECT_LE(c.x + c.width, dialog.width) << c.id;
        EXPECT_LE(c.y + c.height, dialog.height) << c.id;
        if (firstTabStop < 0 && (c.style & wsTabStop) != 0) firstTabStop = c.id;
    }
    // Close takes the focus; Update starts disabled; the hint box is read-only, scrolls and is
    // skipped by the Tab key.
    EXPECT_EQ(firstTabStop, 2);
    EXPECT_NE(dialog.controls[1].style & wsDisabled, 0u);
    const DialogControlTemplate& hint = dialog.controls[6];
    ASSERT_EQ(hint.id, 40004);
    EXPECT_EQ(hint.style & (esReadOnly | esMultiline | wsVScroll), esReadOnly | esMultiline | wsVScroll);
    EXPECT_EQ(hint.style & wsTabStop, 0u);
}

TEST(DialogTemplate, ProgressDialogHoldsOneProgressBar) {
    const DialogTemplate& dialog = progressDialogTemplate;
    EXPECT_EQ(dialog.id, 113);
    EXPECT_FALSE(dialog.extended);
    EXPECT_EQ(dialog.style, 0x50C008CCu);
    EXPECT_EQ(dialog.width, 289);
    EXPECT_EQ(dialog.height, 22);
    EXPECT_EQ(std::u16string(dialog.captionEnglish), u"Update progress");
    EXPECT_EQ(std::u16string(dialog.captionGerman), u"Update Fortschritt");
    EXPECT_EQ(std::u16string(dialog.fontName), u"Ms Shell Dlg 2");
    EXPECT_EQ(dialog.fontPointSize, 8);
    ASSERT_EQ(dialog.controlCount, 1);
    const DialogControlTemplate& bar = dialog.controls[0];
    EXPECT_EQ(bar.id, 1002);
    EXPECT_EQ(std::string(bar.className), "msctls_progress32");
    EXPECT_EQ(bar.style, 0x50000000u);
    EXPECT_EQ(bar.x, -1);
    EXPECT_EQ(bar.y, 0);
    EXPECT_EQ(bar.width, 290);
    EXPECT_EQ(bar.height, 22);
}

}  // namespace
