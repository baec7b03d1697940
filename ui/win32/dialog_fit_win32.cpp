/*
 * Measures each fixed text of the main dialog in its control's font, adds the room the control's
 * frame takes, and asks the shared rule for a scale. Unless that is the unit scale, every template
 * control is moved to its scaled pixel rectangle, and the dialog is resized and centred on the
 * work area.
 */
#include "ui/win32/dialog_fit_win32.h"

#include <vector>

#include "resources/dialog_template.h"
#include "ui/dialog/dialog_fit.h"

namespace {

constexpr wchar_t buttonClass[] = L"Button";
// A button's type sits in the low four style bits, so a group box is found by comparing those
// bits, not by testing one flag.
constexpr LONG_PTR buttonTypeMask = 0x0F;
constexpr LONG_PTR groupBoxType = BS_GROUPBOX;

bool isButtonClass(HWND control) {
    wchar_t name[16] = {};
    // A longer class name is cut to the buffer, fails the case-insensitive comparison, and gets no
    // inset.
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, buttonClass) == 0;
}

}  // namespace

int win32TextInset(HWND control) {
    if (!isButtonClass(control)) return 0;
    const int edge = GetSystemMetrics(SM_CXEDGE);
    if ((GetWindowLongPtrW(control, GWL_STYLE) & buttonTypeMask) == groupBoxType) {
        // The caption starts a character's width in from the frame, and keeps as much room on
        // the right.
        RECT units{0, 0, 4, 8};
        MapDialogRect(GetParent(control), &units);
        return 2 * (edge + units.right);
    }
    // Two edges and the focus rectangle's gap on each side.
    return 2 * (2 * edge + 1);
}

int win32TextWidth(HWND control, const char16_t* text) {
    HDC context = GetDC(control);
    if (context == nullptr) return 0;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font != nullptr ? SelectObject(context, font) : nullptr;
    RECT area{0, 0, 0, 0};
    // DT_CALCRECT only measures, and DT_NOPREFIX counts an ampersand as a character. The control's
    // font is selected first and put back before the context is released.
    DrawTextW(context, reinterpret_cast<const wchar_t*>(text), -1, &area, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (previous != nullptr) SelectObject(context, previous);
    ReleaseDC(control, context);
    return area.right - area.left;
}

Language win32DialogLanguage() {
    // Any German sublanguage picks German, and every other language gets English.
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN ? Language::German : Language::English;
}

void fitMainDialogToTexts(HWND dialog) {
    // The 4 × 8 dialog-unit rectangle gives the horizontal and vertical base units in pixels for
    // every scaled value below.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    const int baseX = units.right;
    const int baseY = units.bottom;
    const DialogTemplate& layout = mainDialogTemplate;

    std::vector<TextNeed> needs;
    for (const FixedText& fixed : mainDialogFixedTexts(win32DialogLanguage())) {
        HWND control = GetDlgItem(dialog, fixed.controlId);
        if (control == nullptr) continue;
        needs.push_back(
            {fixed.controlWidthDialogUnits, win32TextWidth(control, fixed.text.c_str()) + win32TextInset(control)});
    }
    const int scale = dialogScaleFor(needs, baseX);
    // At the unit scale the template layout already fits, so nothing moves.
    if (scale == dialogScaleUnit) return;

    for (int i = 0; i < layout.controlCount; ++i) {
        const DialogControlTemplate& item = layout.controls[i];
        HWND control = GetDlgItem(dialog, item.id);
        if (control == nullptr) continue;
        MoveWindow(control, scaledDialogPixelsX(item.x, baseX, scale), scaledDialogPixelsY(item.y, baseY, scale),
                   scaledDialogPixelsX(item.width, baseX, scale), scaledDialogPixelsY(item.height, baseY, scale),
                   FALSE);
    }
    // The whole window at the new client size, centred again on the work area as the template's
    // centring placed it at the old one.
    RECT outer{0, 0, scaledDialogPixelsX(layout.width, baseX, scale), scaledDialogPixelsY(layout.height, baseY, scale)};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Halving the leftover space centres the window; a window wider than the work area gets a
    // negative offset.
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
