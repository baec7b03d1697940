#include "ui/win32/updater_program.h"

#include <commctrl.h>

#include "link/keep_alive.h"
#include "link/unit_connection.h"
#include "ui/win32/one_window_per_session.h"
#include "ui/win32/timer_resolution.h"
#include "ui/win32/win32_session_hold.h"
#include "ui/win32/win32_window.h"
#include "update/history/file_update_history.h"
#include "update/session_hold.h"

namespace {

constexpr int mainDialogTemplateId = 110;

// The main dialog as the program runs it: marked for a second start to find.
INT_PTR CALLBACK programDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) markSessionWindow(dialog);
    if (message == WM_DESTROY) unmarkSessionWindow(dialog);
    return mainDialogProc(dialog, message, wParam, lParam);
}

}  // namespace

int runUpdaterProgram(HINSTANCE instance, HidTransport& transport) {
    if (!takeSessionWindowPlace()) return 0;

    InitCommonControls();
    programInstance = instance;
    emptyConnection(unitConnection);

    static Win32WindowPort window;
    static Win32WindowKeeper keeper;
    static Win32SessionHold sessionHold;
    // Every confirmed update leaves a line under the user's local application data.
    static FileUpdateHistory history("Miralo60Updater");
    useHidTransport(&transport);
    useWindowPort(&window);
    // The update and every discovery wait on the dialog's own thread: the waits keep the
    // windows answering the system, and the pauses keep their length.
    useWindowKeeper(&keeper);
    useSessionHold(&sessionHold);
    useUpdateHistory(&history);
    const FineTimerResolution timerResolution;

    // The dialog's result (2 after a close, 1 after a failed registration) is not used.
    DialogBoxParamW(instance, MAKEINTRESOURCEW(mainDialogTemplateId), nullptr, programDialogProc, 0);
    useUpdateHistory(nullptr);
    useSessionHold(nullptr);
    useWindowKeeper(nullptr);
    return 0;
}
