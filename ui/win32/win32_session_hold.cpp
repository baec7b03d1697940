#include "ui/win32/win32_session_hold.h"

#include "ui/win32/win32_window.h"

namespace {

bool sessionHeld = false;

}  // namespace

void Win32SessionHold::hold(const char16_t* reason) {
    // Only the system's sleep: the display may go dark while the blocks are written.
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    // The system lists the window with this reason when a shutdown or logoff waits for it;
    // without it the user sees no reason at all. Refused (as under Wine), nothing else changes.
    if (reasonWindow_ != nullptr) ShutdownBlockReasonDestroy(reasonWindow_);
    reasonWindow_ = mainDialogWindow;
    if (reasonWindow_ != nullptr) ShutdownBlockReasonCreate(reasonWindow_, reinterpret_cast<const wchar_t*>(reason));
    sessionHeld = true;
}

void Win32SessionHold::release() {
    if (!sessionHeld) return;
    sessionHeld = false;
    if (reasonWindow_ != nullptr) ShutdownBlockReasonDestroy(reasonWindow_);
    reasonWindow_ = nullptr;
    SetThreadExecutionState(ES_CONTINUOUS);
}

bool sessionMayEnd() { return !sessionHeld; }
