#include "ui/win32/one_window_per_session.h"

namespace {

// Per session (Local\): other users on the machine run their own copies.
const wchar_t placeName[] = L"Local\\Miralo60UpdaterWindow";
// A window property, so that only the program's own dialog is found, not another dialog with
// the same title or class.
const wchar_t windowMark[] = L"Miralo60UpdaterSessionWindow";
const wchar_t dialogClass[] = L"#32770";
constexpr DWORD handOverWaitMs = 5000;
constexpr DWORD lookAgainMs = 50;

// Kept until the process ends, which gives the place up also after a crash.
HANDLE placeMutex = nullptr;

// True when this process now holds the place, or when none can be made at all: a window is
// better than none. Refused access, a copy of another security context (run as administrator)
// holds it.
bool holdPlace() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, placeName);
    if (mutex == nullptr) return GetLastError() != ERROR_ACCESS_DENIED;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    placeMutex = mutex;
    return true;
}

HWND findMarkedWindow() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (GetPropW(window, windowMark) == nullptr || lstrcmpW(className, dialogClass) != 0) return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void bringForward(HWND window) {
    // Asynchronous: a copy busy with an update restores its window once its waits serve it,
    // and this one does not wait for that.
    if (IsIconic(window)) ShowWindowAsync(window, SW_RESTORE);
    // A box the copy shows (the confirmation, a failure) belongs in front of its dialog.
    HWND popup = GetLastActivePopup(window);
    SetForegroundWindow(popup != nullptr && IsWindowVisible(popup) ? popup : window);
}

}  // namespace

bool takeSessionWindowPlace() {
    const ULONGLONG deadline = GetTickCount64() + handOverWaitMs;
    for (;;) {
        if (holdPlace()) return true;
        HWND running = findMarkedWindow();
        if (running != nullptr) {
            bringForward(running);
            return false;
        }
        // The other copy has not made its window yet, or is just ending and gives the place up.
        if (GetTickCount64() >= deadline) return false;
        Sleep(lookAgainMs);
    }
}

void markSessionWindow(HWND dialog) { SetPropW(dialog, windowMark, reinterpret_cast<HANDLE>(1)); }

void unmarkSessionWindow(HWND dialog) { RemovePropW(dialog, windowMark); }
