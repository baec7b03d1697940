/*
 * Runs unit_claim_tool from the test program's own folder in one of two ways. In "try" mode it
 * claims and exits at once, and its exit code becomes a UnitClaim. In "hold" mode two named
 * manual-reset events coordinate it with the test: the tool sets the "held" event once it has the
 * claim, and keeps it until the test sets the "let-go" event or kills the process.
 */
#include "tests/win32/support/claim_tool.h"

namespace {

constexpr DWORD toolWaitMs = 30000;

std::wstring wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring toolPath() { return besideThisProgram(L"unit_claim_tool.exe"); }

// Names carry the process id and a running count, so parallel test processes and several holders
// in one process never share an event: the first call in process 4242 gives
// "miralo60-claim-tool-4242-1-held".
std::wstring uniqueEventName(const wchar_t* what) {
    static int made = 0;
    return L"miralo60-claim-tool-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made) + L"-" +
           what;
}

}  // namespace

UnitClaim claimFromAnotherProcess(const std::u16string& path) {
    OtherProcess tool(toolPath(), {L"try", wide(path)});
    // A tool that failed to start also lands here, because waitForEnd is false then; one still
    // running is killed by OtherProcess's destructor.
    if (!tool.waitForEnd(toolWaitMs)) return UnitClaim::unavailable;
    switch (tool.exitCode()) {
        case 0:
            return UnitClaim::claimed;
        case 1:
            return UnitClaim::heldByAnother;
        default:
            return UnitClaim::unavailable;
    }
}

// Members are initialised in declaration order, so both events exist, unset, before the tool
// starts and opens them by name.
ClaimHeldElsewhere::ClaimHeldElsewhere(const std::u16string& path)
    : heldName_(uniqueEventName(L"held")),
      letGoName_(uniqueEventName(L"let-go")),
      held_(CreateEventW(nullptr, TRUE, FALSE, heldName_.c_str())),
      letGo_(CreateEventW(nullptr, TRUE, FALSE, letGoName_.c_str())),
      tool_(std::make_unique<OtherProcess>(toolPath(),
                                           std::vector<std::wstring>{L"hold", wide(path), heldName_, letGoName_})) {}

// Letting go first makes the tool end before the event handles close; after kill() the wait
// returns at once.
ClaimHeldElsewhere::~ClaimHeldElsewhere() {
    letGo();
    CloseHandle(held_);
    CloseHandle(letGo_);
}

bool ClaimHeldElsewhere::holds() {
    if (!tool_->started()) return false;
    const HANDLE either[] = {held_, tool_->handle()};
    // Only the "held" event counts: a tool that exits first (no claim) or a timeout gives false.
    return WaitForMultipleObjects(2, either, FALSE, toolWaitMs) == WAIT_OBJECT_0;
}

void ClaimHeldElsewhere::letGo() {
    SetEvent(letGo_);
    if (!tool_->waitForEnd(toolWaitMs)) tool_->kill();
}

void ClaimHeldElsewhere::kill() { tool_->kill(); }
