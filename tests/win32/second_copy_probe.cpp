// A second start of the program while a first runs in the session, checked from outside: the
// second brings the first's dialog to the front (restored, when it was minimised; raised, when
// another window covered it; with the box it shows in front, when it asks for the update's
// confirmation), shows no window of its own and ends with 0; with the simulated unit it neither
// lists nor opens an interface. The first is then closed as a user closes it, and ends with 0.
//
//   second_copy_probe <program.exe> [<unit path> <notes file>]
//
// The program is Miralo60Updater.exe, or its build with a simulated unit, which takes the unit
// path and the notes file. Exit code 0 only when every check holds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/win32/support/noted_touches.h"
#include "tests/win32/support/other_process.h"
#include "tests/win32/support/probe_checks.h"
#include "tests/win32/support/program_window.h"
#include "ui/dialog/control_ids.h"

namespace {

constexpr DWORD startWaitMs = 30000;
constexpr DWORD stepWaitMs = 10000;
constexpr DWORD exitWaitMs = 30000;
// The second copy's end and the first's coming forward are watched closely: another test's
// window may take the foreground a moment later.
constexpr DWORD closeWatchMs = 1;

// How the first copy's dialog is left before the second start: a window of the probe is in
// front of it every time. The confirmation needs a unit ready for the update.
struct LeftAs {
    const char* what;
    bool minimised;
    bool confirming;
};

const LeftAs leftAs[] = {{"minimised", true, false},
                         {"behind another window", false, false},
                         {"asking for the confirmation behind another window", false, true}};

std::string said(const char* what, const LeftAs& left) { return std::string(what) + " (" + left.what + ")"; }

// Starts the program a second time and checks that it hands over to the first.
void startASecondCopy(const std::wstring& program, const std::vector<std::wstring>& arguments,
                      const std::wstring& notesFile, DWORD firstId, HWND dialog, const LeftAs& left) {
    HWND expectedInFront = dialog;
    if (left.confirming) {
        PostMessageW(GetDlgItem(dialog, control::updateButton), BM_CLICK, 0, 0);
        check(waitUntil([&] { return (expectedInFront = boxOf(firstId, dialog)) != nullptr; }, stepWaitMs),
              said("the first copy asks for the confirmation", left).c_str());
    }
    if (left.minimised) {
        ShowWindow(dialog, SW_MINIMIZE);
        check(waitUntil([&] { return IsIconic(dialog) != FALSE; }, stepWaitMs),
              said("the first copy's dialog minimised", left).c_str());
    }
    HWND front = CreateWindowExW(0, L"STATIC", L"second copy probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(front);
    check(waitUntil([&] { return GetForegroundWindow() == front; }, stepWaitMs),
          said("the probe's window in front", left).c_str());

    OtherProcess second(program, arguments);
    check(second.started(), said("the second copy started", left).c_str());
    bool dialogCameForward = false;
    int windowsOfSecond = 0;
    waitUntil(
        [&] {
            if (GetForegroundWindow() == expectedInFront) dialogCameForward = true;
            windowsOfSecond = std::max(windowsOfSecond, visibleWindowsOf(second.id()));
            return second.waitForEnd(0) && dialogCameForward && !IsIconic(dialog);
        },
        stepWaitMs, closeWatchMs);
    check(second.waitForEnd(0), said("the second copy ended", left).c_str());
    std::printf("second copy's exit code %lu\n", second.exitCode());
    check(second.exitCode() == 0, said("the second copy ended with 0", left).c_str());
    check(windowsOfSecond == 0, said("the second copy showed no window", left).c_str());
    check(!IsIconic(dialog), said("the first copy's dialog not minimised", left).c_str());
    check(dialogCameForward, said(left.confirming ? "the first copy's confirmation brought to the front"
                                                  : "the first copy's dialog brought to the front",
                                  left)
                                 .c_str());
    if (!notesFile.empty()) {
        const NotedTouches bySecond = touchesBy(notesFile, second.id());
        check(bySecond.lists == 0 && bySecond.opens == 0,
              said("the second copy neither listed nor opened an interface", left).c_str());
    }
    DestroyWindow(front);
    if (left.confirming) {
        PostMessageW(GetDlgItem(expectedInFront, IDCANCEL), BM_CLICK, 0, 0);
        check(waitUntil([&] { return boxOf(firstId, dialog) == nullptr; }, stepWaitMs),
              said("the confirmation cancelled", left).c_str());
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: second_copy_probe <program.exe> [<unit path> <notes file>]\n");
        return 2;
    }
    const std::wstring program = argv[1];
    const std::vector<std::wstring> arguments(argv + 2, argv + argc);
    const bool simulatedUnit = argc == 4;
    const std::wstring notesFile = simulatedUnit ? argv[3] : L"";
    if (simulatedUnit) DeleteFileW(notesFile.c_str());

    OtherProcess first(program, arguments);
    check(first.started(), "the first copy started");
    HWND dialog = nullptr;
    waitUntil([&] { return (dialog = mainDialogOf(first.id())) != nullptr || first.waitForEnd(0); }, startWaitMs);
    if (!check(dialog != nullptr, "the first copy shows its dialog")) return probeExitCode();
    if (simulatedUnit)
        check(waitUntil([&] { return controlText(dialog, control::hintBox) == message(msg::ready); }, stepWaitMs),
              "the first copy has the unit ready");

    for (const LeftAs& left : leftAs)
        if (simulatedUnit || !left.confirming)
            startASecondCopy(program, arguments, notesFile, first.id(), dialog, left);
    if (simulatedUnit) {
        check(touchesBy(notesFile, first.id()).lists > 0, "the first copy's listing was noted");
        check(controlText(dialog, control::hintBox) == message(msg::ready), "the first copy still has the unit ready");
    }

    PostMessageW(GetDlgItem(dialog, control::closeButton), BM_CLICK, 0, 0);
    check(first.waitForEnd(exitWaitMs), "the first copy ended when closed");
    check(first.exitCode() == 0, "the first copy ended with 0");
    return probeExitCode();
}
