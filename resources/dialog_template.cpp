// The main dialog (110) and the progress dialog (113) as data: sizes in dialog units, styles as
// the Windows templates carry them.
#include "resources/dialog_template.h"

#include <cstring>
#include <iterator>

namespace {

// Every control is WS_CHILD | WS_VISIBLE; the style words below include both.
constexpr std::uint32_t staticLeftGroup = 0x50020000;  // WS_GROUP, SS_LEFT
constexpr std::uint32_t exRight = 0x00001000;          // WS_EX_RIGHT

const DialogControlTemplate mainControls[] = {
    {2, "button", u"Close", u"Beenden", 157, 199, 50, 14, 0x50030001, 0},    // WS_GROUP, WS_TABSTOP, BS_DEFPUSHBUTTON
    {1002, "button", u"Update", u"Update", 61, 199, 50, 14, 0x58010000, 0},  // WS_DISABLED, WS_TABSTOP
    {40010, "static", u"Firmware 1:", u"Firmware 1:", 22, 24, 60, 8, staticLeftGroup, 0},
    {1005, "static", u"Firmware 2:", u"Firmware 2:", 22, 37, 60, 8, staticLeftGroup, 0},
    {40013, "static", u"0.00.00", u"0.00.00", 90, 24, 50, 8, staticLeftGroup, exRight},
    {40014, "static", u"0.00.00", u"0.00.00", 90, 37, 50, 8, staticLeftGroup, exRight},
    // WS_BORDER, WS_VSCROLL, WS_TABSTOP, ES_LEFT, ES_MULTILINE, ES_AUTOVSCROLL, ES_READONLY: a
    // tab stop after the buttons, so that keyboard and screen-reader users reach its text.
    {40004, "edit", u"", u"", 15, 89, 271, 101, 0x50A10844, 0},
    {-1, "static", u"Hint:", u"Hinweisfenster:", 15, 79, 49, 8, staticLeftGroup, 0},
    // WS_GROUP, BS_GROUPBOX
    {40007, "button", u"Installed firmware version", u"Installierte Firmware Versionen", 15, 10, 135, 57, 0x50020007,
     0},
    {40011, "static", u"Firmware 3:", u"Firmware 3:", 22, 50, 60, 8, staticLeftGroup, 0},
    {40015, "static", u"0.00.00", u"0.00.00", 90, 50, 50, 8, staticLeftGroup, exRight},
};

const DialogControlTemplate progressControls[] = {
    {1002, "msctls_progress32", u"", u"", -1, 0, 290, 22, 0x50000000, 0},
};

}  // namespace

// WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, DS_SHELLFONT, DS_CENTER: fixed size, centred.
const DialogTemplate mainDialogTemplate = {
    .id = 110,
    .extended = true,
    .style = 0x80C808C8,
    .extendedStyle = 0,
    .x = 0,
    .y = 0,
    .width = 300,
    .height = 228,
    .captionEnglish = u"ZELMARIN firmware updater",
    .captionGerman = u"ZELMARIN Firmware Updater",
    .fontName = u"MS Shell Dlg",
    .fontPointSize = 8,
    .fontWeight = 0,
    .fontItalic = false,
    .fontCharset = 1,
    .controls = mainControls,
    .controlCount = static_cast<int>(std::size(mainControls)),
};

// WS_CHILD, WS_VISIBLE, WS_CAPTION, DS_MODALFRAME, DS_3DLOOK, DS_SHELLFONT, DS_CENTER.
const DialogTemplate progressDialogTemplate = {
    .id = 113,
    .extended = false,
    .style = 0x50C008CC,
    .extendedStyle = 0,
    .x = 0,
    .y = 0,
    .width = 289,
    .height = 22,
    .captionEnglish = u"Update progress",
    .captionGerman = u"Update Fortschritt",
    .fontName = u"Ms Shell Dlg 2",
    .fontPointSize = 8,
    .fontWeight = 0,
    .fontItalic = false,
    .fontCharset = 1,
    .controls = progressControls,
    .controlCount = static_cast<int>(std::size(progressControls)),
};

const char16_t* groupBoxCaption(const DialogTemplate& dialog, bool german) {
    // A button control of the group box style: the low four style bits hold the button's kind.
    constexpr std::uint32_t buttonKindMask = 0xF;
    constexpr std::uint32_t groupBoxKind = 0x7;
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControlTemplate& control = dialog.controls[i];
        if (std::strcmp(control.className, "button") == 0 && (control.style & buttonKindMask) == groupBoxKind)
            return german ? control.textGerman : control.textEnglish;
    }
    return u"";
}
