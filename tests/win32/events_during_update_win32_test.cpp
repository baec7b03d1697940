// What reaches the main dialog while the update waits and the Win32 keeper serves the window:
// commands, close requests, keys and clicks (posted, as the system queues them, or sent from
// another thread, as other programs send them) and device notifications. None of them may
// end the dialog, start a second update or a discovery, or stay queued to act once the update
// has returned; the update goes on to its end. The pauses are counted, not waited for.
// clang-format off
#include <windows.h>
#include <dbt.h>
#include <commctrl.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "link/keep_alive.h"
#include "link/unit_connection.h"
#include "sim/counting_clock.h"
#include "tests/win32/support/dialog_fixture.h"
#include "ui/dialog/control_ids.h"

namespace {

enum class Target { dialog, closeButton, updateButton, progressWindow };
enum class Delivery { posted, sent };

struct Delivered {
    Delivery delivery;
    Target target;
    UINT message;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool unitBroadcast = false;  // lParam: the unit's device-interface broadcast
};

struct Intrusion {
    const char* name;
    std::vector<Delivered> messages;
};

constexpr LPARAM keyDown = 1;                                        // repeat count 1
constexpr LPARAM keyUp = 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31);  // released
constexpr LPARAM altHeld = LPARAM{1} << 29;
constexpr LPARAM insideButton = MAKELPARAM(5, 5);

const Intrusion intrusions[] = {
    {"CloseCommand", {{Delivery::posted, Target::dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)}}},
    {"UpdateCommand", {{Delivery::posted, Target::dialog, WM_COMMAND, MAKEWPARAM(control::updateButton, BN_CLICKED)}}},
    {"CloseMessagePosted", {{Delivery::posted, Target::dialog, WM_CLOSE}}},
    {"CloseMessageSent", {{Delivery::sent, Target::dialog, WM_CLOSE}}},
    {"SystemClosePosted", {{Delivery::posted, Target::dialog, WM_SYSCOMMAND, SC_CLOSE}}},
    {"SystemCloseSent", {{Delivery::sent, Target::dialog, WM_SYSCOMMAND, SC_CLOSE}}},
    {"EscapeKey",
     {{Delivery::posted, Target::dialog, WM_KEYDOWN, VK_ESCAPE, keyDown},
      {Delivery::posted, Target::dialog, WM_KEYUP, VK_ESCAPE, keyUp}}},
    {"EnterKey",
     {{Delivery::posted, Target::dialog, WM_KEYDOWN, VK_RETURN, keyDown},
      {Delivery::posted, Target::dialog, WM_KEYUP, VK_RETURN, keyUp}}},
    {"AltF4",
     {{Delivery::posted, Target::dialog, WM_SYSKEYDOWN, VK_F4, keyDown | altHeld},
      {Delivery::posted, Target::dialog, WM_SYSKEYUP, VK_F4, keyUp | altHeld}}},
    {"ClickOnClose",
     {{Delivery::posted, Target::closeButton, WM_LBUTTONDOWN, MK_LBUTTON, insideButton},
      {Delivery::posted, Target::closeButton, WM_LBUTTONUP, 0, insideButton}}},
    {"ClickOnUpdate",
     {{Delivery::posted, Target::updateButton, WM_LBUTTONDOWN, MK_LBUTTON, insideButton},
      {Delivery::posted, Target::updateButton, WM_LBUTTONUP, 0, insideButton}}},
    {"ProgressWindowClosed",
     {{Delivery::posted, Target::progressWindow, WM_SYSCOMMAND, SC_CLOSE},
      {Delivery::sent, Target::progressWindow, WM_CLOSE}}},
    {"UnitArrival", {{Delivery::sent, Target::dialog, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0, true}}},
    {"UnitRemoval", {{Delivery::sent, Target::dialog, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0, true}}},
};

enum class Wait { pause, replyWait };

void PrintTo(const Intrusion& intrusion, std::ostream* out) { *out << intrusion.name; }
void PrintTo(Wait wait, std::ostream* out) { *out << (wait == Wait::pause ? "pause" : "reply wait"); }

// Block 100 of the stream: the pause after it, or the wait for its reply. Before the stream
// come four command steps with one reply each and six pauses (two of them around the erase).
constexpr int pauseOfBlock100 = 6 + 100;
constexpr int replyOfBlock100 = 4 + 100;

// Another thread, like another program, sends messages and keeps their answers.
struct Sender {
    struct Send {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool answered = false;
        DWORD_PTR result = 0;
    };
    std::vector<Send> sends;
    static DWORD WINAPI run(void* self) {
        for (Send& send : static_cast<Sender*>(self)->sends)
            send.answered = SendMessageTimeoutW(send.window, send.message, send.wParam, send.lParam, SMTO_NORMAL, 10000,
                                                &send.result) != 0;
        return 0;
    }
};

class EventsDuringUpdateTest : public Win32DialogTest,
                               public ::testing::WithParamInterface<std::tuple<Intrusion, Wait>> {
protected:
    void SetUp() override {
        Win32DialogTest::SetUp();
        clock.keepLog = false;
    }

    HWND targetWindow(Target target) {
        switch (target) {
            case Target::dialog:
                return dialog;
            case Target::closeButton:
                return GetDlgItem(dialog, control::closeButton);
            case Target::updateButton:
                return GetDlgItem(dialog, control::updateButton);
            case Target::progressWindow:
                return ourProgressWindow();
        }
        return nullptr;
    }

    // Queues the posted messages and has the sent ones delivered from another thread, serving
    // the window as a wait does until every send has its answer.
    void intrude(const Intrusion& intrusion) {
        for (const Delivered& m : intrusion.messages) {
            const LPARAM lParam = m.unitBroadcast ? reinterpret_cast<LPARAM>(unitBroadcast.data()) : m.lParam;
            if (m.delivery == Delivery::posted)
                EXPECT_TRUE(PostMessageW(targetWindow(m.target), m.message, m.wParam, lParam));
            else
                sender.sends.push_back({targetWindow(m.target), m.message, m.wParam, lParam});
        }
        HANDLE thread = sender.sends.empty() ? nullptr : CreateThread(nullptr, 0, Sender::run, &sender, 0, nullptr);
        keepWindowAlive();
        while (thread != nullptr &&
               MsgWaitForMultipleObjects(1, &thread, FALSE, 20000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
            keepWindowAlive();
        if (thread != nullptr) CloseHandle(thread);
        keepWindowAlive();
        intruded = true;
    }

    // After the update the dialog's own loop takes whatever is still queued.
    void runTheDialogLoopDry() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageW(dialog, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    CountingClock clock;
    ScopedClock clockInUse{clock};
    std::vector<std::uint8_t> unitBroadcast = deviceBroadcast(simulatedUnitPath);
    Sender sender;
    bool intruded = false;
};

TEST_P(EventsDuringUpdateTest, TheUpdateGoesOnAndNothingElseHappens) {
    const auto& [intrusion, wait] = GetParam();
    SimInterface& unit = sim.addUnit(simulatedUnitPath);
    sim.logReports = false;
    openDialog();
    ASSERT_TRUE(enabled(control::updateButton));
    const std::uint32_t opensBefore = unit.openAttempts;

    int pauses = 0;
    int replies = 0;
    int lastPosition = -1;
    clock.onPause = [&](std::uint32_t) {
        if (++pauses == pauseOfBlock100 && wait == Wait::pause) intrude(intrusion);
        if (HWND progress = ourProgressWindow())
            lastPosition = static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0));
    };
    sim.duringReplyWait = [&] {
        if (++replies == replyOfBlock100 && wait == Wait::replyWait) intrude(intrusion);
    };
    pressUpdate();
    clock.onPause = nullptr;
    sim.duringReplyWait = nullptr;
    runTheDialogLoopDry();

    ASSERT_TRUE(intruded);
    for (const Sender::Send& send : sender.sends) {
        EXPECT_TRUE(send.answered) << "message " << send.message << " answered from the wait";
        if (send.message == WM_DEVICECHANGE) {
            EXPECT_EQ(send.result, static_cast<DWORD_PTR>(TRUE)) << "acknowledged";
        }
    }
    EXPECT_EQ(unit.simUnit().blocksWritten(), 491u);
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::updateSucceeded));
    EXPECT_EQ(lastPosition, 100) << "the progress window stayed to the last block";
    EXPECT_EQ(BoxAnswerer::boxTexts.size(), 1u) << "the one confirmation: no second update";
    EXPECT_EQ(BoxAnswerer::progressWindowsCreated, 1);
    EXPECT_EQ(ourProgressWindow(), nullptr);
    EXPECT_TRUE(window.notificationsRegistered()) << "the dialog was not closed";
    EXPECT_TRUE(unitIsOpen(unitConnection)) << "the unit was not closed";
    EXPECT_EQ(unit.openAttempts, opensBefore) << "no discovery";
    EXPECT_EQ(sim.violationReport(), "");
}

INSTANTIATE_TEST_SUITE_P(Win32, EventsDuringUpdateTest,
                         ::testing::Combine(::testing::ValuesIn(intrusions),
                                            ::testing::Values(Wait::pause, Wait::replyWait)),
                         [](const ::testing::TestParamInfo<std::tuple<Intrusion, Wait>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Wait::pause ? "DuringPause" : "DuringReplyWait");
                         });

}  // namespace
