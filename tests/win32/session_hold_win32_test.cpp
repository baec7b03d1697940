// The Win32 session hold around an update of the real main dialog: the system's question
// whether the session may end (WM_QUERYENDSESSION, for a shutdown and for a logoff) is sent
// from another thread while the update's waits serve the window, and is refused from the
// confirmation to the last command and allowed before and after it, also after a failed
// update; for as long, the dialog's thread keeps the system awake. The pauses are counted.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "link/keep_alive.h"
#include "sim/counting_clock.h"
#include "tests/win32/support/dialog_fixture.h"
#include "ui/dialog/control_ids.h"
#include "ui/win32/win32_session_hold.h"
#include "update/session_hold.h"

namespace {

constexpr DWORD answerLimitMs = 10000;
constexpr EXECUTION_STATE keptAwake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED;

struct QueryFromOtherThread {
    HWND dialog;
    LPARAM kind;
    bool answered = false;
    DWORD_PTR answer = 0;
    static DWORD WINAPI run(void* self) {
        auto* query = static_cast<QueryFromOtherThread*>(self);
        query->answered = SendMessageTimeoutW(query->dialog, WM_QUERYENDSESSION, 0, query->kind, SMTO_NORMAL,
                                              answerLimitMs, &query->answer) != 0;
        return 0;
    }
};

// Whether the dialog lets the session end, asked as the system asks, from another thread; this
// thread serves its window meanwhile as the update's waits do. Nothing when it did not answer.
std::optional<bool> sessionMayEndAsked(HWND dialog, LPARAM kind) {
    QueryFromOtherThread query{dialog, kind};
    HANDLE thread = CreateThread(nullptr, 0, QueryFromOtherThread::run, &query, 0, nullptr);
    if (thread == nullptr) return std::nullopt;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, answerLimitMs, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
        keepWindowAlive();
    CloseHandle(thread);
    if (!query.answered) return std::nullopt;
    return query.answer != FALSE;
}

// A shutdown, and a logoff.
constexpr LPARAM endingKinds[] = {0, static_cast<LPARAM>(ENDSESSION_LOGOFF)};

struct UpdateCase {
    const char* name;
    std::uint32_t blockWithoutReply;  // 0: every block answered
    std::uint32_t blocksWritten;
    MessageId hintAfter;
};

void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }

const UpdateCase updateCases[] = {
    {"WholeUpdate", 0, 491, msg::updateSucceeded},
    {"UnitStopsAnsweringAtBlock50", 50, 50, msg::updateFailedHint},
};

// Asked during the pause after block 20, which every case reaches: four command steps and six
// pauses come before the stream.
constexpr std::uint64_t pauseOfBlock20 = 6 + 20;

class SessionHoldWin32Test : public Win32DialogTest, public ::testing::WithParamInterface<UpdateCase> {
protected:
    void SetUp() override {
        Win32DialogTest::SetUp();
        clock.keepLog = false;
        useSessionHold(&hold);
    }
    void TearDown() override {
        useSessionHold(nullptr);
        Win32DialogTest::TearDown();
    }

    void expectSessionMayEnd(bool mayEnd, const char* when) {
        for (LPARAM kind : endingKinds) {
            SCOPED_TRACE(kind == 0 ? "shutdown" : "logoff");
            EXPECT_EQ(sessionMayEndAsked(dialog, kind), std::optional<bool>(mayEnd)) << when;
        }
    }

    Win32SessionHold hold;
    CountingClock clock;
    ScopedClock clockInUse{clock};
};

TEST_P(SessionHoldWin32Test, TheSessionMayNotEndWhileTheUpdateSendsAndMayBeforeAndAfter) {
    const UpdateCase& c = GetParam();
    SimInterface& unit = sim.addUnit(simulatedUnitPath);
    sim.logReports = false;
    if (c.blockWithoutReply != 0)
        unit.simUnit().addFault(SimFault::atBlock(SimFaultKind::noReply, c.blockWithoutReply));
    openDialog();
    ASSERT_TRUE(enabled(control::updateButton));
    expectSessionMayEnd(true, "before the update");

    bool askedDuringUpdate = false;
    EXECUTION_STATE stateDuringUpdate = 0;
    clock.onPause = [&](std::uint32_t) {
        if (clock.pauseCount != pauseOfBlock20) return;
        askedDuringUpdate = true;
        expectSessionMayEnd(false, "while the update sends");
        // Set once more as it should be, which tells what it was.
        stateDuringUpdate = SetThreadExecutionState(keptAwake);
    };
    pressUpdate();
    clock.onPause = nullptr;

    EXPECT_TRUE(askedDuringUpdate);
    EXPECT_EQ(stateDuringUpdate, keptAwake) << "the system kept awake during the update";
    EXPECT_EQ(unit.simUnit().blocksWritten(), c.blocksWritten);
    EXPECT_EQ(controlText(dialog, control::hintBox), message(c.hintAfter));
    expectSessionMayEnd(true, "after the update");
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS))
        << "the system may sleep again";
}

INSTANTIATE_TEST_SUITE_P(Win32, SessionHoldWin32Test, ::testing::ValuesIn(updateCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

}  // namespace
