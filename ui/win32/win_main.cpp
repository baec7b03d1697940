// Entry of the Windows program: common controls, an empty connection, the one modal dialog.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "link/keep_alive.h"
#include "link/unit_connection.h"
#include "link/win32/win32_hid_transport.h"
#include "ui/win32/timer_resolution.h"
#include "ui/win32/win32_window.h"

namespace {
constexpr int mainDialogTemplateId = 110;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    InitCommonControls();
    programInstance = instance;
    emptyConnection(unitConnection);

    static Win32HidTransport transport;
    static Win32WindowPort window;
    static Win32WindowKeeper keeper;
    useHidTransport(&transport);
    useWindowPort(&window);
    // The update and every discovery wait on the dialog's own thread: the waits keep the
    // windows answering the system, and the pauses keep their length.
    useWindowKeeper(&keeper);
    const FineTimerResolution timerResolution;

    // The dialog's result (2 after a close, 1 after a failed registration) is not used.
    DialogBoxParamW(instance, MAKEINTRESOURCEW(mainDialogTemplateId), nullptr, mainDialogProc, 0);
    useWindowKeeper(nullptr);
    return 0;
}
