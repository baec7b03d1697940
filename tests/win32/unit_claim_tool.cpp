// A second process for the claim tests: claims a unit's path through the program's own claim
// code, as another copy of the program would.
//
//   unit_claim_tool try <path>
//       claims, says what came of it and ends (letting go).
//   unit_claim_tool hold <path> <held event> <let-go event>
//       claims; once claimed sets the held event, then waits for the let-go event and lets go.
//
// Exit code 0 claimed, 1 held by another, 2 unavailable, 3 wrong arguments.
#include <windows.h>

#include <cstdio>
#include <string>

#include "link/win32/unit_claim_mutex.h"

namespace {

int exitCodeOf(UnitClaim claim) {
    switch (claim) {
        case UnitClaim::claimed:
            return 0;
        case UnitClaim::heldByAnother:
            return 1;
        case UnitClaim::unavailable:
            break;
    }
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (!((mode == L"try" && argc == 3) || (mode == L"hold" && argc == 5))) {
        std::fprintf(stderr, "usage: unit_claim_tool try <path> | hold <path> <held event> <let-go event>\n");
        return 3;
    }
    const std::wstring path(argv[2]);
    UnitClaimMutexes claims;
    const DeviceHandle handle = 1;
    const UnitClaim claim = claims.claim(handle, std::u16string(path.begin(), path.end()));
    std::printf("unit_claim_tool: %s (error %u)\n", claim == UnitClaim::claimed ? "claimed" : "not claimed",
                claims.lastError());
    std::fflush(stdout);
    if (mode == L"hold" && claim == UnitClaim::claimed) {
        HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
        HANDLE letGo = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
        if (held == nullptr || letGo == nullptr) return 3;
        SetEvent(held);
        WaitForSingleObject(letGo, INFINITE);
        claims.release(handle);
    }
    return exitCodeOf(claim);
}
