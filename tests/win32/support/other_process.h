// A program of the test build started as a second process, waited for and, if need be, killed:
// the claim tests' tool and the probes' programs under test.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <string>
#include <vector>

// The full path of a program built beside the running one.
std::wstring besideThisProgram(const wchar_t* fileName);

class OtherProcess {
public:
    // Starts `program` with the arguments, each quoted; its output goes to this process's own.
    OtherProcess(const std::wstring& program, const std::vector<std::wstring>& arguments);
    ~OtherProcess();
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    bool started() const { return info_.hProcess != nullptr; }
    HANDLE handle() const { return info_.hProcess; }
    DWORD id() const { return info_.dwProcessId; }
    // Waits at most `ms` for the end; true when it has ended.
    bool waitForEnd(DWORD ms);
    // Its exit code once ended; STILL_ACTIVE before.
    DWORD exitCode() const;
    // Ends it at once, as a crash or the task manager would, and waits until it is gone.
    void kill();

private:
    PROCESS_INFORMATION info_{};
};
