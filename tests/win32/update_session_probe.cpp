// The program with a simulated unit, checked from outside as other programs and the system
// meet it: while it has the unit ready, another process's claim of that unit (through the
// program's own claim code) is refused; the system's question whether the session may end
// (WM_QUERYENDSESSION, systemShutdown and userLogoff) is answered yes before an update, no for as long as
// the update writes (its progress window shows), and yes after it; and once the program is
// closed, the unit can be claimed. The update leaves its line in the history under the user's
// local application data.
//
//   update_session_probe <program with simulated unit.exe> <unit path> <notes file>
//
// Exit code 0 only when every check holds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "link/win32/unit_claim_mutex.h"
#include "tests/win32/support/other_process.h"
#include "tests/win32/support/probe_checks.h"
#include "tests/win32/support/program_window.h"
#include "ui/dialog/control_ids.h"
#include "update/history/history_file.h"
#include "update/history/history_line.h"

namespace {

constexpr DWORD startWaitMs = 30000;
constexpr DWORD stepWaitMs = 10000;
// The update takes about 15 s with its real pauses.
constexpr DWORD updateWaitMs = 60000;
constexpr DWORD exitWaitMs = 30000;
constexpr UINT answerLimitMs = 5000;
constexpr DWORD askEveryMs = 200;

constexpr LPARAM systemShutdown = 0;
constexpr LPARAM userLogoff = static_cast<LPARAM>(ENDSESSION_LOGOFF);

// The program's answer to the system's question, or -1 without an answer in time.
int sessionMayEnd(HWND dialog, LPARAM kind) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(dialog, WM_QUERYENDSESSION, 0, kind, SMTO_NORMAL, answerLimitMs, &answer)) return -1;
    return answer != FALSE ? 1 : 0;
}

UnitClaim claimHere(const std::u16string& path) {
    UnitClaimMutexes claims;
    return claims.claim(1, path);
}

struct AnswersDuringUpdate {
    int refused = 0;
    int allowed = 0;
    int unanswered = 0;
};

// Asks again and again until the update has succeeded. An answer counts as given during the
// writing when the progress window still shows after it came: that window goes before the
// session is let go.
AnswersDuringUpdate askThroughTheUpdate(DWORD processId, HWND dialog) {
    AnswersDuringUpdate answers;
    LPARAM kind = systemShutdown;
    waitUntil(
        [&] {
            if (controlText(dialog, control::hintBox) == message(msg::updateSucceeded)) return true;
            if (progressWindowOf(processId) == nullptr) return false;
            const int answer = sessionMayEnd(dialog, kind);
            kind = kind == systemShutdown ? userLogoff : systemShutdown;
            if (progressWindowOf(processId) == nullptr) return false;
            if (answer < 0) ++answers.unanswered;
            if (answer == 0) ++answers.refused;
            if (answer == 1) ++answers.allowed;
            return false;
        },
        updateWaitMs, askEveryMs);
    return answers;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: update_session_probe <program.exe> <unit path> <notes file>\n");
        return 2;
    }
    const std::wstring unitPath = argv[2];
    const std::u16string path(unitPath.begin(), unitPath.end());
    DeleteFileW(argv[3]);

    OtherProcess program(argv[1], {argv[2], argv[3]});
    check(program.started(), "the program started");
    HWND dialog = nullptr;
    waitUntil([&] { return (dialog = mainDialogOf(program.id())) != nullptr || program.waitForEnd(0); }, startWaitMs);
    if (!check(dialog != nullptr, "the program shows its dialog")) return probeExitCode();
    check(waitUntil([&] { return controlText(dialog, control::hintBox) == message(msg::ready); }, stepWaitMs),
          "the program has the unit ready");

    check(claimHere(path) == UnitClaim::heldByAnother, "another process is refused the unit the program holds");
    check(sessionMayEnd(dialog, systemShutdown) == 1 && sessionMayEnd(dialog, userLogoff) == 1,
          "before the update the session may end");

    const std::filesystem::path history = defaultHistoryPath();
    check(history.wstring().find(L"\\ZELMARIN\\MIRALO 60 Firmware Updater\\history.log") != std::wstring::npos,
          "the history is kept under the local application data");
    const std::size_t linesBefore = readHistoryLines(history, historyKeepLines).size();

    PostMessageW(GetDlgItem(dialog, control::updateButton), BM_CLICK, 0, 0);
    HWND confirmation = nullptr;
    waitUntil([&] { return (confirmation = boxOf(program.id(), dialog)) != nullptr; }, stepWaitMs);
    if (!check(confirmation != nullptr, "the confirmation shows")) return probeExitCode();
    PostMessageW(GetDlgItem(confirmation, IDOK), BM_CLICK, 0, 0);

    check(waitUntil([&] { return progressWindowOf(program.id()) != nullptr; }, stepWaitMs),
          "the update writes under its progress window");
    const AnswersDuringUpdate answers = askThroughTheUpdate(program.id(), dialog);
    std::printf("while the update wrote: %d refused, %d allowed, %d unanswered\n", answers.refused, answers.allowed,
                answers.unanswered);
    check(answers.refused > 0, "the session's end was asked while the update wrote");
    check(answers.allowed == 0 && answers.unanswered == 0, "while the update writes the session may not end");
    check(controlText(dialog, control::hintBox) == message(msg::updateSucceeded), "the update succeeded");
    check(sessionMayEnd(dialog, systemShutdown) == 1 && sessionMayEnd(dialog, userLogoff) == 1,
          "after the update the session may end");
    check(claimHere(path) == UnitClaim::heldByAnother, "the program still holds the unit");
    const auto lines = readHistoryLines(history, historyKeepLines);
    check(lines.size() == std::min(linesBefore + 1, historyKeepLines), "the update left one line in the history");
    const auto fields = lines.empty() ? std::map<std::string, std::string>{} : historyFields(lines.back());
    check(fields.count("result") != 0 && fields.at("result") == "ok" && fields.at("program") == "Miralo60Updater" &&
              fields.at("image") == "2.0" && fields.at("blocks") == "491/491",
          "the line names the program, the image written and the whole update");

    PostMessageW(GetDlgItem(dialog, control::closeButton), BM_CLICK, 0, 0);
    check(program.waitForEnd(exitWaitMs), "the program ended when closed");
    check(program.exitCode() == 0, "the program ended with 0");
    check(claimHere(path) == UnitClaim::claimed, "once it has ended the unit can be claimed");
    return probeExitCode();
}
