// The claim of a unit through its named mutex, as the Windows transport takes it: refused to a
// second claim in this process (another handle, another transport, another thread, the path in
// other letter case) and in another process, and free again once the holder lets go, ends or
// is killed, also when its mutex outlives it abandoned.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "link/win32/unit_claim_mutex.h"
#include "tests/win32/support/claim_tool.h"

namespace {

// A path of this test alone: tests run side by side in processes of their own.
std::u16string pathOfThisTest(const char* suffix = "") {
    // Puts the process id, the running test's name and the suffix into a device-style path, so
    // tests run side by side never share a claim name; the text is plain ASCII, so widening each
    // char keeps it.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string text = "\\\\?\\HID#VID_2F5A&PID_0002#claim-" + std::to_string(GetCurrentProcessId()) + "-" +
                             name + suffix + "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    return std::u16string(text.begin(), text.end());
}

// Swaps the case of ASCII letters only; digits and punctuation stay, e.g. "Ab#1" becomes "aB#1".
std::u16string inOtherCase(std::u16string path) {
    for (char16_t& c : path) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        else if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return path;
}

// Two distinct device handles, so a claim by another handle through the same transport can be told
// from a repeated claim.
constexpr DeviceHandle firstHandle = 101;
constexpr DeviceHandle secondHandle = 102;

TEST(UnitClaimName, OnePathOneNameInAnyLetterCaseAndOtherPathsOthers) {
    const std::u16string path = u"\\\\?\\HID#VID_2F5A&PID_0001#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::wstring name = unitClaimName(path);
    EXPECT_EQ(name.rfind(L"Global\\Miralo60UnitClaim-", 0), 0u) << "every session on the machine sees it";
    // The name is the prefix plus exactly 16 more characters.
    EXPECT_EQ(name.size(), std::wstring(L"Global\\Miralo60UnitClaim-").size() + 16);
    EXPECT_EQ(unitClaimName(inOtherCase(path)), name);
    // The session namespace keeps the same suffix; only the prefix changes from Global to Local.
    EXPECT_EQ(unitClaimName(path, ClaimNamespace::session), L"Local\\" + name.substr(std::wstring(L"Global\\").size()));

    // Each entry differs from path in one respect: another product id, another instance, a dropped
    // first character, an added '#', or the empty path; none may share its name.
    const std::u16string otherPaths[] = {
        u"\\\\?\\HID#VID_2F5A&PID_0002#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
        u"\\\\?\\HID#VID_2F5A&PID_0001#7&1a2b3c&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}",
        path.substr(1),
        path + u"#",
        u"",
    };
    for (const std::u16string& other : otherPaths) EXPECT_NE(unitClaimName(other), name);
}

// Who asks for the unit a second time while the first claim holds it, in this process.
enum class SecondClaim { sameHandleAgain, otherHandle, otherTransport, otherThread, otherCase, otherPath };

struct InProcessCase {
    const char* what;
    SecondClaim second;
    UnitClaim expected;
};

const InProcessCase inProcessCases[] = {
    {"the same handle again keeps its claim", SecondClaim::sameHandleAgain, UnitClaim::claimed},
    {"another handle through the same transport", SecondClaim::otherHandle, UnitClaim::heldByAnother},
    {"another transport", SecondClaim::otherTransport, UnitClaim::heldByAnother},
    {"another thread with a transport of its own", SecondClaim::otherThread, UnitClaim::heldByAnother},
    {"the path in other letter case", SecondClaim::otherCase, UnitClaim::heldByAnother},
    {"another unit's path", SecondClaim::otherPath, UnitClaim::claimed},
};

// A claim's result with the transport's last error, read right after that claim and before any
// other call on the same transport.
struct ClaimOutcome {
    UnitClaim claim;
    std::uint32_t error;
};

// Makes the second claim in the way `second` names; `first` already holds path under firstHandle,
// and `other` is a separate transport.
ClaimOutcome claimAgain(SecondClaim second, UnitClaimMutexes& first, UnitClaimMutexes& other,
                        const std::u16string& path) {
    switch (second) {
        case SecondClaim::sameHandleAgain:
            return {first.claim(firstHandle, path), first.lastError()};
        case SecondClaim::otherHandle:
            return {first.claim(secondHandle, path), first.lastError()};
        case SecondClaim::otherTransport:
            return {other.claim(firstHandle, path), other.lastError()};
        case SecondClaim::otherThread: {
            // The thread's claims end with it, on that thread.
            ClaimOutcome outcome{UnitClaim::unavailable, 0};
            // The thread writes outcome through the reference capture; join makes that write
            // visible before it is returned.
            std::thread([&] {
                UnitClaimMutexes ofThatThread;
                outcome = {ofThatThread.claim(firstHandle, path), ofThatThread.lastError()};
            }).join();
            return outcome;
        }
        case SecondClaim::otherCase:
            return {first.claim(secondHandle, inOtherCase(path)), first.lastError()};
        case SecondClaim::otherPath:
            return {first.claim(secondHandle, path + u"-other"), first.lastError()};
    }
    // Reached only for a value outside the enumeration.
    return {UnitClaim::unavailable, 0};
}

TEST(UnitClaimInOneProcess, ASecondClaimIsRefusedUntilTheFirstLetsGo) {
    // Each case builds fresh transports, destroyed at the end of the iteration, before the next
    // case claims the same path again.
    for (const InProcessCase& c : inProcessCases) {
        SCOPED_TRACE(c.what);
        const std::u16string path = pathOfThisTest();
        UnitClaimMutexes first;
        UnitClaimMutexes other;
        ASSERT_EQ(first.claim(firstHandle, path), UnitClaim::claimed);
        const ClaimOutcome again = claimAgain(c.second, first, other, path);
        EXPECT_EQ(again.claim, c.expected);
        // Only refused cases check the error and the retry: after the release the same second
        // claim must succeed, e.g. otherThread through a new thread's transport.
        if (c.expected == UnitClaim::heldByAnother) {
            EXPECT_EQ(again.error, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
            first.release(firstHandle);
            EXPECT_EQ(claimAgain(c.second, first, other, path).claim, UnitClaim::claimed) << "once the first let go";
        }
    }
}

// The claim ends with the inner scope's transport: a second process is refused inside the scope
// and succeeds after it, as does a new transport here.
TEST(UnitClaimInOneProcess, ClaimsEndWithTheirTransport) {
    const std::u16string path = pathOfThisTest();
    {
        UnitClaimMutexes gone;
        ASSERT_EQ(gone.claim(firstHandle, path), UnitClaim::claimed);
        ASSERT_EQ(claimFromAnotherProcess(path), UnitClaim::heldByAnother);
    }
    EXPECT_EQ(claimFromAnotherProcess(path), UnitClaim::claimed);
    UnitClaimMutexes next;
    EXPECT_EQ(next.claim(firstHandle, path), UnitClaim::claimed);
}

// How the other process stops holding the unit.
enum class Ending { letsGo, isKilled, isKilledWhileTheMutexIsOpenHere };

struct AcrossProcessesCase {
    const char* what;
    Ending ending;
};

const AcrossProcessesCase acrossProcessesCases[] = {
    {"the other lets go", Ending::letsGo},
    {"the other is killed", Ending::isKilled},
    // The mutex outlives its owner, abandoned: the next claim takes it.
    {"the other is killed while this process has the mutex open", Ending::isKilledWhileTheMutexIsOpenHere},
};

TEST(UnitClaimAcrossProcesses, TheUnitIsRefusedWhileAnotherProcessHoldsItAndFreeOnceItStops) {
    for (const AcrossProcessesCase& c : acrossProcessesCases) {
        SCOPED_TRACE(c.what);
        const std::u16string path = pathOfThisTest();
        // holds() must be true before any refusal is checked, or the test stops.
        ClaimHeldElsewhere other(path);
        ASSERT_TRUE(other.holds());
        UnitClaimMutexes here;
        EXPECT_EQ(here.claim(firstHandle, path), UnitClaim::heldByAnother);
        EXPECT_EQ(here.lastError(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));

        // witness opens the same mutex by name with SYNCHRONIZE access only, and is closed only
        // after this iteration's checks.
        HANDLE witness = nullptr;
        switch (c.ending) {
            case Ending::letsGo:
                other.letGo();
                break;
            case Ending::isKilledWhileTheMutexIsOpenHere:
                witness = OpenMutexW(SYNCHRONIZE, FALSE, unitClaimName(path).c_str());
                ASSERT_NE(witness, nullptr) << GetLastError();
                other.kill();
                break;
            case Ending::isKilled:
                other.kill();
                break;
        }
        // Whatever the ending, the claim here must now succeed and then refuse another process,
        // showing that ownership moved to this process.
        EXPECT_EQ(here.claim(firstHandle, path), UnitClaim::claimed);
        EXPECT_EQ(claimFromAnotherProcess(path), UnitClaim::heldByAnother) << "and this process holds it now";
        // Releasing before the next iteration matters, since every iteration uses the same test
        // path.
        here.release(firstHandle);
        if (witness != nullptr) CloseHandle(witness);
    }
}

TEST(UnitClaimAcrossProcesses, AnotherProcessIsRefusedWhileThisOneHoldsTheUnit) {
    const std::u16string path = pathOfThisTest();
    UnitClaimMutexes here;
    ASSERT_EQ(here.claim(firstHandle, path), UnitClaim::claimed);
    // The case swap and the suffix show that the claim name ignores letter case but tells paths
    // apart, across processes as well.
    EXPECT_EQ(claimFromAnotherProcess(path), UnitClaim::heldByAnother);
    EXPECT_EQ(claimFromAnotherProcess(inOtherCase(path)), UnitClaim::heldByAnother);
    EXPECT_EQ(claimFromAnotherProcess(path + u"-other"), UnitClaim::claimed);
    here.release(firstHandle);
    EXPECT_EQ(claimFromAnotherProcess(path), UnitClaim::claimed);
}

}  // namespace
