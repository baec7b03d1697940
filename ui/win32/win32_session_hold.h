// The session held on Windows while an update writes the ESC's flash: the system is kept from
// sleeping, and shutdown and logoff are refused with the reason the system shows the user.
#pragma once

#include <windows.h>

#include "update/session_hold.h"

class Win32SessionHold final : public SessionHold {
public:
    // SetThreadExecutionState keeps the system awake, ShutdownBlockReasonCreate gives the main
    // dialog the reason; the dialog then refuses WM_QUERYENDSESSION. Not called from a thread
    // other than the dialog's: the execution state belongs to the calling thread.
    void hold(const char16_t* reason) override;
    void release() override;

private:
    HWND reasonWindow_ = nullptr;
};

// Whether the session may end now: the main dialog's answer to WM_QUERYENDSESSION.
bool sessionMayEnd();
