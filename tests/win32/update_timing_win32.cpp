// A whole update through the Win32 window with the real pauses, run as the program runs it:
// the dialog from the program's own resources, the window keeper and the 1 ms timer tick.
// Prints the program's own time beside the fixed pauses and the unit's time; it asserts
// nothing about them. Exit code 0 when the update succeeded.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <cstdio>
#include <string>

#include "bench/update_timing.h"
#include "link/keep_alive.h"
#include "sim/sim_transport.h"
#include "ui/win32/timer_resolution.h"
#include "ui/win32/win32_window.h"

namespace {

constexpr int mainDialogTemplateId = 110;

// "Wine 8.0" under Wine, plain Windows otherwise.
std::string platformName() {
    using WineVersion = const char*(CDECL*)();
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    // Through the generic function type, which converts to any other without a warning.
    const auto wineVersion = reinterpret_cast<WineVersion>(reinterpret_cast<void (*)()>(found));
    return wineVersion != nullptr ? std::string("Win32 under Wine ") + wineVersion() : std::string("Win32");
}

}  // namespace

int wmain() {
    InitCommonControls();
    programInstance = GetModuleHandleW(nullptr);
    const FineTimerResolution timerResolution;
    // The dialog's first discovery finds nothing; the measurement brings its own unit.
    SimTransport noUnit;
    useHidTransport(&noUnit);
    Win32WindowPort port;
    useWindowPort(&port);
    Win32WindowKeeper keeper;
    useWindowKeeper(&keeper);
    HWND dialog =
        CreateDialogParamW(programInstance, MAKEINTRESOURCEW(mainDialogTemplateId), nullptr, mainDialogProc, 0);
    if (dialog == nullptr) {
        std::fprintf(stderr, "the main dialog could not be made\n");
        return 2;
    }
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);

    const UpdateTiming timing = measureWholeUpdate(port);
    useWindowKeeper(nullptr);
    DestroyWindow(dialog);

    std::printf("timer tick of 1 ms %s\n", timerResolution.active() ? "granted" : "refused");
    const int status = printUpdateTiming(timing, platformName().c_str());
    // As many sleeps as the update has pauses between a reply and a request.
    const int sleeps = 497;
    printSleepLateness(measureSleepLateness(sleeps, 20), sleeps);
    return status;
}
