/*
 * Checks the static templates of the main dialog and the progress window: which controls they
 * hold, how those are laid out, their style bits and their texts in both languages. The helpers
 * controlById, inside and overlap work in template coordinates on mainDialogTemplate.
 * groupBoxCaption is the one function under test; everything else reads the template data
 * directly.
 */
#include "resources/dialog_template.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/dialog/control_ids.h"

namespace {

// Window and edit style bits by name. wsTabStop and wsMaximizeBox have the same value, so which
// one a check means depends on whether it is applied to a control or to the dialog.
constexpr std::uint32_t wsChild = 0x40000000, wsVisible = 0x10000000, wsDisabled = 0x08000000, wsTabStop = 0x00010000,
                        wsThickFrame = 0x00040000, wsMinimizeBox = 0x00020000, wsMaximizeBox = 0x00010000,
                        esReadOnly = 0x0800, esMultiline = 0x0004, wsVScroll = 0x00200000;

// Searches the controls by id one by one. On a miss, it records a failure and returns the first
// control, so the test goes on with a harmless value instead of crashing.
const DialogControlTemplate& controlById(int id) {
    const DialogTemplate& dialog = mainDialogTemplate;
    for (int i = 0; i < dialog.controlCount; ++i)
        if (dialog.controls[i].id == id) return dialog.controls[i];
    ADD_FAILURE() << "no control " << id;
    return dialog.controls[0];
}

// Edges are inclusive: a control whose edge lies exactly on the outer edge still counts as inside.
bool inside(const DialogControlTemplate& inner, const DialogControlTemplate& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The comparisons are strict, so controls that only touch do not overlap. Example: a at x 0 with
// width 10 and b at x 10 fail b.x < a.x + a.width.
bool overlap(const DialogControlTemplate& a, const DialogControlTemplate& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(DialogTemplate, HoldsEveryControlTheCodeUsesOnce) {
    const int used[] = {control::closeButton,     control::updateButton,     control::hintBox,
                        control::versionGroupBox, control::unitLabel,        control::bootloaderLabel,
                        control::escLabel,        control::unitVersionField, control::bootloaderVersionField,
                        control::escVersionField, control::hintCaption};
    const DialogTemplate& dialog = mainDialogTemplate;
    // A control count equal to the list's length, together with each id found exactly once, means
    // there is no extra control and no duplicate.
    ASSERT_EQ(dialog.controlCount, static_cast<int>(std::size(used)));
    for (int id : used) {
        int found = 0;
        for (int i = 0; i < dialog.controlCount; ++i) found += dialog.controls[i].id == id ? 1 : 0;
        EXPECT_EQ(found, 1) << id;
    }
}

TEST(DialogTemplate, TheGroupBoxCaptionIsTheVersionGroupsInEitherLanguage) {
    const DialogControlTemplate& group = controlById(control::versionGroupBox);
    EXPECT_EQ(std::u16string(groupBoxCaption(mainDialogTemplate, false)), group.textEnglish);
    // groupBoxCaption takes false for English and true for German, and returns the group box's
    // text in that language.
    EXPECT_EQ(std::u16string(groupBoxCaption(mainDialogTemplate, true)), group.textGerman);
    EXPECT_EQ(std::u16string(groupBoxCaption(mainDialogTemplate, false)), u"Installed firmware version");
    // A template without a group box has no caption to give.
    EXPECT_EQ(std::u16string(groupBoxCaption(progressDialogTemplate, false)), u"");
}

TEST(DialogTemplate, EachVersionLabelSharesARowWithItsFieldInsideTheGroupBox) {
    const DialogControlTemplate& box = controlById(control::versionGroupBox);
    // The low four bits hold the control's type, and the test's own message names 7 as a group
    // box.
    EXPECT_EQ(box.style & 0xF, 0x7u) << "a group box";
    const std::pair<int, int> rows[] = {{control::unitLabel, control::unitVersionField},
                                        {control::bootloaderLabel, control::bootloaderVersionField},
                                        {control::escLabel, control::escVersionField}};
    int previousRow = -1;
    for (const auto& [labelId, fieldId] : rows) {
        const DialogControlTemplate& label = controlById(labelId);
        const DialogControlTemplate& field = controlById(fieldId);
        // Equal top and height put the label and its field on one row, and the label must end at
        // or before the field starts.
        EXPECT_EQ(label.y, field.y) << labelId;
        EXPECT_EQ(label.height, field.height) << labelId;
        EXPECT_LE(label.x + label.width, field.x) << labelId;
        EXPECT_EQ(field.extendedStyle & 0x1000, 0x1000u) << fieldId << " is right-aligned";
        EXPECT_TRUE(inside(label, box)) << labelId;
        EXPECT_TRUE(inside(field, box)) << fieldId;
        // previousRow starts at -1, so the first row may sit at y 0, and each later row must lie
        // strictly lower.
        EXPECT_GT(label.y, previousRow) << "rows run top to bottom";
        previousRow = label.y;
    }
}

TEST(DialogTemplate, HintBoxUnderItsCaptionAndTheButtonsBelowIt) {
    const DialogControlTemplate& caption = controlById(control::hintCaption);
    const DialogControlTemplate& hint = controlById(control::hintBox);
    const DialogControlTemplate& close = controlById(control::closeButton);
    const DialogControlTemplate& update = controlById(control::updateButton);
    EXPECT_EQ(caption.x, hint.x);
    EXPECT_LE(caption.y + caption.height, hint.y);
    EXPECT_EQ(std::u16string(caption.textEnglish), u"Hint:");
    EXPECT_EQ(close.y, update.y);
    EXPECT_LE(hint.y + hint.height, close.y);
    // The strict comparison keeps Update from touching Close. Both sit on one row below the hint
    // box.
    EXPECT_LT(update.x + update.width, close.x) << "Update left of Close";
    // In the low four bits, 1 makes Close the default push button and 0 leaves Update a plain push
    // button.
    EXPECT_EQ(close.style & 0xF, 0x1u) << "Close is the default push button";
    EXPECT_EQ(update.style & 0xF, 0x0u);
}

TEST(DialogTemplate, ControlsDoNotOverlapExceptInsideTheGroupBox) {
    const DialogTemplate& dialog = mainDialogTemplate;
    const DialogControlTemplate& box = controlById(control::versionGroupBox);
    for (int i = 0; i < dialog.controlCount; ++i) {
        for (int j = i + 1; j < dialog.controlCount; ++j) {
            const DialogControlTemplate& a = dialog.controls[i];
            const DialogControlTemplate& b = dialog.controls[j];
            // A pair that includes the group box passes when the other control lies wholly inside
            // it or wholly apart from it. A partial overlap fails.
            if (a.id == box.id || b.id == box.id) {
                const DialogControlTemplate& other = a.id == box.id ? b : a;
                EXPECT_TRUE(inside(other, box) || !overlap(other, box)) << other.id;
                continue;
            }
            EXPECT_FALSE(overlap(a, b)) << a.id << " and " << b.id;
        }
    }
}

TEST(DialogTemplate, EveryControlHasItsTextInBothLanguages) {
    const DialogTemplate& dialog = mainDialogTemplate;
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlTemplate& c = dialog.controls[i];
        // ASSERT rather than EXPECT, so a null text stops the test before a std::u16string is
        // built from it.
        ASSERT_NE(c.textEnglish, nullptr) << c.id;
        ASSERT_NE(c.textGerman, nullptr) << c.id;
        // A control has a text in both languages or in neither.
        EXPECT_EQ(std::u16string(c.textEnglish).empty(), std::u16string(c.textGerman).empty()) << c.id;
    }
    EXPECT_EQ(std::u16string(controlById(control::hintCaption).textGerman), u"Hinweisfenster:");
    EXPECT_EQ(std::u16string(controlById(control::closeButton).textGerman), u"Beenden");
}

TEST(DialogTemplate, MainDialogIsAFixedCentredModalWindow) {
    const DialogTemplate& dialog = mainDialogTemplate;
    EXPECT_EQ(dialog.id, 110);
    EXPECT_TRUE(dialog.extended);
    // The exact style value is pinned. On top of that, it must carry none of the resizable frame,
    // minimise box, maximise box and visible bits.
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
        // Every control must be a visible child lying wholly inside the dialog's width and height.
        EXPECT_EQ(c.style & (wsChild | wsVisible), wsChild | wsVisible) << c.id;
        EXPECT_GE(c.x, 0) << c.id;
        EXPECT_GE(c.y, 0) << c.id;
        EXPECT_LE(c.x + c.width, dialog.width) << c.id;
        EXPECT_LE(c.y + c.height, dialog.height) << c.id;
        // Tab stops are taken in template order, and firstTabStop keeps only the first one found.
        if (firstTabStop < 0 && (c.style & wsTabStop) != 0) firstTabStop = c.id;
    }
    // Close takes the focus; Update starts disabled; the hint box is read-only, scrolls and is
    // the tab stop after the two buttons.
    EXPECT_EQ(firstTabStop, 2);
    // Checked by position: the control at index 1 must carry wsDisabled, and the one at index 6
    // must have id 40004 before its style bits are read.
    EXPECT_NE(dialog.controls[1].style & wsDisabled, 0u);
    const DialogControlTemplate& hint = dialog.controls[6];
    ASSERT_EQ(hint.id, 40004);
    EXPECT_EQ(hint.style & (esReadOnly | esMultiline | wsVScroll), esReadOnly | esMultiline | wsVScroll);
    std::vector<int> tabStops;
    for (int i = 0; i < dialog.controlCount; ++i)
        if ((dialog.controls[i].style & wsTabStop) != 0) tabStops.push_back(dialog.controls[i].id);
    // There are exactly three tab stops, in this order. Together with firstTabStop, this means the
    // close button's id is 2.
    EXPECT_EQ(tabStops, (std::vector<int>{control::closeButton, control::updateButton, control::hintBox}));
}

TEST(DialogTemplate, ProgressDialogHoldsOneProgressBar) {
    const DialogTemplate& dialog = progressDialogTemplate;
    EXPECT_EQ(dialog.id, 113);
    EXPECT_FALSE(dialog.extended);
    // The progress window's style value and size are pinned exactly, like the main dialog's.
    EXPECT_EQ(dialog.style, 0x50C008CCu);
    EXPECT_EQ(dialog.width, 289);
    EXPECT_EQ(dialog.height, 22);
    EXPECT_EQ(std::u16string(dialog.captionEnglish), u"Update progress");
    EXPECT_EQ(std::u16string(dialog.captionGerman), u"Update Fortschritt");
    EXPECT_EQ(std::u16string(dialog.fontName), u"Ms Shell Dlg 2");
    EXPECT_EQ(dialog.fontPointSize, 8);
    ASSERT_EQ(dialog.controlCount, 1);
    const DialogControlTemplate& bar = dialog.controls[0];
    // The single control must use the common-controls progress bar class name.
    EXPECT_EQ(std::string(bar.className), "msctls_progress32");
    EXPECT_EQ(bar.style & (wsChild | wsVisible), wsChild | wsVisible);
    // The bar covers the dialog's whole client area.
    EXPECT_LE(bar.x, 0);
    EXPECT_LE(bar.y, 0);
    EXPECT_GE(bar.x + bar.width, dialog.width);
    EXPECT_GE(bar.y + bar.height, dialog.height);
}

}  // namespace
