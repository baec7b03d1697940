// unit_claim_tool (built beside the tests) claiming a unit's path from a process of its own.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <memory>
#include <string>

#include "link/hid_transport.h"
#include "tests/win32/support/other_process.h"

// What another process's claim of `path` comes to now: it claims and lets go at once.
UnitClaim claimFromAnotherProcess(const std::u16string& path);

// Another process that claims `path` and holds it until told to let go, or killed.
class ClaimHeldElsewhere {
public:
    explicit ClaimHeldElsewhere(const std::u16string& path);
    ~ClaimHeldElsewhere();
    ClaimHeldElsewhere(const ClaimHeldElsewhere&) = delete;
    ClaimHeldElsewhere& operator=(const ClaimHeldElsewhere&) = delete;

    // Waits until the other process has claimed the path; false when it could not.
    bool holds();
    // Tells it to let go and waits for its end.
    void letGo();
    // Ends it without letting go, as a crash would.
    void kill();

private:
    std::wstring heldName_;
    std::wstring letGoName_;
    HANDLE held_;
    HANDLE letGo_;
    std::unique_ptr<OtherProcess> tool_;
};
