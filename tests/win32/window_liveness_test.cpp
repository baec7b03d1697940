// The real main dialog stays alive for the desktop through whole updates with the real pauses:
// the Win32 keeper serves it from the waits, and a second process (liveness_probe) checks
// every 200 ms that a message sent to it is answered within a second, the whole time. Once to
// the end, and once with a unit that stops answering at one block, whose reply the link then
// waits for in full (ten seconds) before the failure is reported.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "link/pause.h"
#include "link/unit_connection.h"
#include "sim/simulated_unit.h"
#include "tests/win32/support/dialog_fixture.h"
#include "ui/dialog/control_ids.h"
#include "ui/win32/timer_resolution.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr DWORD probeWaitMs = 60000;

std::wstring besideThisProgram(const wchar_t* fileName) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + fileName;
}

std::wstring uniqueName(const wchar_t* what) {
    return L"miralo60-liveness-" + std::to_wstring(GetCurrentProcessId()) + L"-" + what;
}

class WindowLivenessTest : public Win32DialogTest {
protected:
    void SetUp() override {
        Win32DialogTest::SetUp();
        useClock(nullptr);  // the real pauses, as the program waits them
        ready = CreateEventW(nullptr, TRUE, FALSE, uniqueName(L"ready").c_str());
        stop = CreateEventW(nullptr, TRUE, FALSE, uniqueName(L"stop").c_str());
        ASSERT_NE(ready, nullptr);
        ASSERT_NE(stop, nullptr);
    }
    void TearDown() override {
        if (probe.hProcess != nullptr) {
            SetEvent(stop);
            serveDialogUntil(probe.hProcess);
            CloseHandle(probe.hProcess);
            CloseHandle(probe.hThread);
        }
        CloseHandle(ready);
        CloseHandle(stop);
        Win32DialogTest::TearDown();
    }

    // Runs the dialog's messages, as its own loop does, until the object is signalled.
    bool serveDialogUntil(HANDLE object) {
        for (;;) {
            const DWORD woke = MsgWaitForMultipleObjects(1, &object, FALSE, probeWaitMs, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0) return true;
            if (woke != WAIT_OBJECT_0 + 1) return false;
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (IsDialogMessageW(dialog, &message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }

    // Starts the probe on the shown dialog and waits for its first answered check.
    void startProbe() {
        ShowWindow(dialog, SW_SHOW);
        wchar_t handle[32];
        std::swprintf(handle, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(dialog)));
        const std::wstring program = besideThisProgram(L"liveness_probe.exe");
        std::wstring commandLine =
            L"\"" + program + L"\" " + handle + L" " + uniqueName(L"ready") + L" " + uniqueName(L"stop");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &startup, &probe))
            << GetLastError();
        ASSERT_TRUE(serveDialogUntil(ready)) << "the probe's first check was answered";
    }

    // Stops the probe once the dialog's loop runs again; its exit code is its verdict.
    DWORD stopProbe() {
        SetEvent(stop);
        EXPECT_TRUE(serveDialogUntil(probe.hProcess));
        DWORD exitCode = 0;
        GetExitCodeProcess(probe.hProcess, &exitCode);
        CloseHandle(probe.hProcess);
        CloseHandle(probe.hThread);
        probe = {};
        return exitCode;
    }

    // Presses Update and returns how long the update took, in ms.
    double timedUpdate() {
        const Steady::time_point start = Steady::now();
        pressUpdate();
        return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    }

    FineTimerResolution timerResolution;  // as the program runs
    HANDLE ready = nullptr;
    HANDLE stop = nullptr;
    PROCESS_INFORMATION probe{};
};

TEST_F(WindowLivenessTest, AWholeUpdateAnswersEveryCheck) {
    SimInterface& unit = sim.addUnit(simulatedUnitPath);
    sim.logReports = false;
    openDialog();
    ASSERT_TRUE(enabled(control::updateButton));
    startProbe();

    const double updateMs = timedUpdate();
    EXPECT_EQ(stopProbe(), 0u) << "every check answered within a second";

    EXPECT_EQ(unit.simUnit().blocksWritten(), 491u);
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::updateSucceeded));
    ASSERT_EQ(BoxAnswerer::boxTexts.size(), 1u) << "the confirmation only";
    std::printf("the whole update took %.0f ms\n", updateMs);
}

TEST_F(WindowLivenessTest, AUnitThatStopsAnsweringIsWaitedOutWithTheWindowAlive) {
    SimInterface& unit = sim.addUnit(simulatedUnitPath);
    sim.logReports = false;
    sim.waitOutReplyTimeout = true;
    openDialog();
    unit.simUnit().addFault(SimFault::atBlock(SimFaultKind::noReply, 50));
    startProbe();

    const double updateMs = timedUpdate();
    EXPECT_EQ(stopProbe(), 0u) << "every check answered within a second";

    EXPECT_EQ(unit.simUnit().blocksWritten(), 50u);
    ASSERT_EQ(BoxAnswerer::boxTexts.size(), 2u) << "the confirmation, then the failure";
    EXPECT_EQ(BoxAnswerer::boxTexts[1], failureBoxText(msg::writeBlockFailed, resultReadFailed, simError::timedOut));
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::updateFailedHint));
    std::printf("the update that waited out the unit took %.0f ms\n", updateMs);
}

}  // namespace
