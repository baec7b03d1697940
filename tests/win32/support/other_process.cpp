/*
 * Starts another program with quoted arguments and the test's standard handles inherited, then
 * waits for it, reads its exit code, or ends it. The destructor kills a child that is still
 * running.
 */
#include "tests/win32/support/other_process.h"

std::wstring besideThisProgram(const wchar_t* fileName) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring self(path);
    return self.substr(0, self.find_last_of(L"\\/") + 1) + fileName;
}

OtherProcess::OtherProcess(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // On failure info_ is cleared, leaving no handles to close.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &info_))
        info_ = {};
}

OtherProcess::~OtherProcess() {
    if (!started()) return;
    if (!waitForEnd(0)) kill();
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool OtherProcess::waitForEnd(DWORD ms) {
    return started() && WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0;
}

DWORD OtherProcess::exitCode() const {
    // Not started or still running both read as STILL_ACTIVE.
    DWORD code = STILL_ACTIVE;
    if (started()) GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

void OtherProcess::kill() {
    if (!started()) return;
    TerminateProcess(info_.hProcess, 99);
    // Waiting after terminating makes the exit code final when kill returns.
    WaitForSingleObject(info_.hProcess, INFINITE);
}
