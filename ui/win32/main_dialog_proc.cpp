#include <windows.h>

#include "ui/device_broadcast.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/main_dialog.h"
#include "ui/win32/dialog_fit_win32.h"
#include "ui/win32/win32_session_hold.h"
#include "ui/win32/win32_window.h"

namespace {

constexpr int iconGroupId = 123;
constexpr COLORREF escFieldTextColour = 0x000000FF;  // red

// One brush for the two red controls, made on first use and kept until the dialog goes, so
// the colour message (sent on every paint of either control) leaves nothing behind.
HBRUSH escFieldBrush = nullptr;

INT_PTR colourEscFields(HDC context, HWND control) {
    if (control != GetDlgItem(mainDialogWindow, control::escLabel) &&
        control != GetDlgItem(mainDialogWindow, control::escVersionField))
        return 0;
    SetTextColor(context, escFieldTextColour);
    SetBkMode(context, TRANSPARENT);
    if (escFieldBrush == nullptr) escFieldBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<INT_PTR>(escFieldBrush);
}

void releaseEscFieldBrush() {
    if (escFieldBrush != nullptr) DeleteObject(escFieldBrush);
    escFieldBrush = nullptr;
}

}  // namespace

INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            mainDialogWindow = dialog;
            HICON icon = LoadIconW(programInstance, MAKEINTRESOURCEW(iconGroupId));
            SetClassLongPtrW(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
            nameHintBoxByItsCaption(dialog);
            fitMainDialogToTexts(dialog);
            initMainDialog();
            return TRUE;
        }
        case WM_COMMAND: {
            const int handled = handleDialogCommand(LOWORD(wParam));
            // Clicks and keys given after the update's last serving are dropped too, not
            // replayed once it has returned.
            if (LOWORD(wParam) == control::updateButton) discardQueuedInput();
            return handled != 0 ? TRUE : FALSE;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC context = BeginPaint(dialog, &paint);
            paintLogo(context);
            EndPaint(dialog, &paint);
            return FALSE;
        }
        case WM_CTLCOLORSTATIC:
            return colourEscFields(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DEVICECHANGE: {
            const auto eventCode = static_cast<std::uint32_t>(wParam);
            if (!isArrivalOrRemoval(eventCode)) return FALSE;
            // The header becomes a device event here; the dialog's handling sees only that.
            if (const auto event = deviceEventFromBroadcast(eventCode, reinterpret_cast<const void*>(lParam)))
                handleDeviceChange(*event);
            // A dialog's answer to a sent message is its message result: TRUE acknowledges the
            // notification, also one that came during a wait and was let pass without action.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        case WM_QUERYENDSESSION:
            // Sent also while the update waits, through the keeper's serving: refused while the
            // update holds the session, so the ESC is not cut off half-written.
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, sessionMayEnd() ? TRUE : FALSE);
            return TRUE;
        case WM_TIMER:
            if (wParam != claimRetryTimerId) return FALSE;
            retryHeldUnit();
            return TRUE;
        case WM_DESTROY:
            releaseEscFieldBrush();
            return FALSE;
        default:
            return FALSE;
    }
}
