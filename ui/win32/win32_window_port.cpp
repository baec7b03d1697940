#include <windows.h>
// clang-format off
#include <commctrl.h>
#include <dbt.h>
// mingw-w64's HID header declares C functions without extern "C".
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include "ui/win32/win32_window.h"

// wchar_t and char16_t are both UTF-16 code units on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

HINSTANCE programInstance = nullptr;
HWND mainDialogWindow = nullptr;

namespace {

const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
HWND toWindow(WindowRef window) { return reinterpret_cast<HWND>(window); }
WindowRef toRef(HWND window) { return reinterpret_cast<WindowRef>(window); }

UINT boxStyle(BoxButtons buttons, BoxIcon icon) {
    UINT style = 0;
    switch (buttons) {
        case BoxButtons::Ok:
            style = MB_OK;
            break;
        case BoxButtons::OkCancel:
            style = MB_OKCANCEL;
            break;
        case BoxButtons::YesNo:
            style = MB_YESNO;
            break;
    }
    switch (icon) {
        case BoxIcon::Warning:
            style |= MB_ICONWARNING;
            break;
        case BoxIcon::Error:
            style |= MB_ICONERROR;
            break;
        case BoxIcon::Information:
            style |= MB_ICONINFORMATION;
            break;
    }
    return style;
}

// The progress bar's own window procedure, behind the one below.
WNDPROC progressBarProc = nullptr;

// The progress window goes when the update destroys it, and only then: a close request that
// reaches it while the waits serve the window (another program's, or the system's) is ignored.
LRESULT CALLBACK progressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return CallWindowProcW(progressBarProc, window, message, wParam, lParam);
}

BoxAnswer boxAnswer(int answer) {
    switch (answer) {
        case IDYES:
            return BoxAnswer::Yes;
        case IDNO:
            return BoxAnswer::No;
        case IDOK:
            return BoxAnswer::Ok;
        default:
            return BoxAnswer::Cancel;  // IDCANCEL, or the box could not be shown
    }
}

}  // namespace

void Win32WindowPort::setControlText(int controlId, const char16_t* text) {
    SetDlgItemTextW(mainDialogWindow, controlId, wide(text));
}

int Win32WindowPort::controlTextLength(int controlId) {
    return GetWindowTextLengthW(GetDlgItem(mainDialogWindow, controlId));
}

int Win32WindowPort::getControlText(int controlId, char16_t* buffer, int capacity) {
    if (capacity <= 0) return 0;
    buffer[0] = u'\0';
    return GetWindowTextW(GetDlgItem(mainDialogWindow, controlId), reinterpret_cast<wchar_t*>(buffer), capacity);
}

void Win32WindowPort::enableControl(int controlId, bool enabled) {
    EnableWindow(GetDlgItem(mainDialogWindow, controlId), enabled ? TRUE : FALSE);
}

void Win32WindowPort::setDialogTitle(const char16_t* title) {
    SendMessageW(mainDialogWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(title)));
}

BoxAnswer Win32WindowPort::messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon icon) {
    return boxAnswer(MessageBoxW(mainDialogWindow, wide(text), wide(caption), boxStyle(buttons, icon)));
}

WindowRef Win32WindowPort::mainDialog() { return toRef(mainDialogWindow); }

ScreenRect Win32WindowPort::windowRect(WindowRef window) {
    RECT rect{};
    GetWindowRect(toWindow(window), &rect);
    return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

WindowRef Win32WindowPort::foregroundWindow() { return toRef(GetForegroundWindow()); }

void Win32WindowPort::raiseWindow(WindowRef window) {
    SetWindowPos(toWindow(window), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Win32WindowPort::showWindow(WindowRef window) { ShowWindow(toWindow(window), SW_SHOW); }

WindowRef Win32WindowPort::createProgressWindow(const char16_t* title, std::int32_t x, std::int32_t y,
                                                std::int32_t width, std::int32_t height) {
    // A top-level progress bar (neither child nor popup), so its title bar shows the text and
    // it has no close button; owned by the main dialog.
    HWND progress = CreateWindowExW(0, PROGRESS_CLASSW, wide(title), WS_VISIBLE | PBS_SMOOTH, x, y, width, height,
                                    mainDialogWindow, nullptr, programInstance, nullptr);
    if (progress != nullptr)
        progressBarProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(progress, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(progressWindowProc)));
    return toRef(progress);
}

void Win32WindowPort::setProgressPosition(WindowRef progress, int percent) {
    if (progress == 0) return;
    SendMessageW(toWindow(progress), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    // The update runs without a message loop: paint now so every step shows.
    UpdateWindow(toWindow(progress));
}

void Win32WindowPort::destroyWindow(WindowRef window) {
    if (window != 0) DestroyWindow(toWindow(window));
}

bool Win32WindowPort::registerDeviceNotifications() {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_reserved = 0;
    HidD_GetHidGuid(&filter.dbcc_classguid);
    notification_ = RegisterDeviceNotificationW(mainDialogWindow, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    return notification_ != nullptr;
}

void Win32WindowPort::unregisterDeviceNotifications() {
    if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
    notification_ = nullptr;
}

void Win32WindowPort::startClaimRetry(std::uint32_t intervalMs) {
    SetTimer(mainDialogWindow, claimRetryTimerId, intervalMs, nullptr);
}

void Win32WindowPort::stopClaimRetry() { KillTimer(mainDialogWindow, claimRetryTimerId); }

void Win32WindowPort::endDialog(int result) { EndDialog(mainDialogWindow, result); }
