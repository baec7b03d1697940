// Every time the hint box gets a new status, assistive technology is asked to read it out:
// once, for the hint box, after the window shows the new state in full. Handlings that leave
// the hint as it was ask for nothing.
#include <gtest/gtest.h>

#include <functional>

#include "link/device_table.h"
#include "sim/outcome_units.h"
#include "tests/core/support/core_fixture.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"

namespace {

// Records the window calls of a handling and checks that the hint box is announced once and last.
class AnnouncementTest : public CoreTest {
protected:
    // The window calls of one handling, without the commands and pauses around them.
    std::vector<std::string> windowCalls() const {
        // Entries starting with "send " or "pause " are dropped, so the last kept entry is the
        // window's last call.
        std::vector<std::string> lines;
        for (const std::string& call : window.calls) {
            if (call.rfind("send ", 0) != 0 && call.rfind("pause ", 0) != 0) lines.push_back(call);
        }
        return lines;
    }
};

TEST_F(AnnouncementTest, EachNewStatusIsAnnouncedOnceAfterTheWindowShowsIt) {
    const SimUnitConfig wrongMode = unitInWrongMode();
    const SimUnitConfig noEsc = unitWithoutReadyEsc();
    const SimUnitConfig otherEsc = unitWithOtherEsc();
    const SimUnitConfig ready = unitWithAcceptedEsc(0);

    const struct {
        const char* name;
        // arrange runs before clearRecord, so the window calls made while setting up a case are
        // not counted against it.
        std::function<void(CaseTransport&)> arrange;  // before the record is cleared
        std::function<void()> act;
        // The hint is built when checked rather than when the table is made, so it reads the
        // messages as they are after act.
        std::function<std::u16string()> hint;
    } cases[] = {
        {"no unit at start", [](CaseTransport&) {}, [] { evaluateConnectionState(true); },
         [] { return statusWithInstructions(msg::noUnit); }},
        {"wrong unit mode at arrival", [&](CaseTransport& stage) { stage.sim.addUnit(unitPath, wrongMode); },
         [this] { arrive(); }, [] { return statusWithInstructions(msg::wrongUnitMode); }},
        {"no updatable ESC at start", [&](CaseTransport& stage) { stage.sim.addUnit(unitPath, noEsc); },
         [] { evaluateConnectionState(true); }, [] { return statusWithInstructions(msg::noUpdatableEsc); }},
        {"incompatible ESC at arrival", [&](CaseTransport& stage) { stage.sim.addUnit(unitPath, otherEsc); },
         [this] { arrive(); }, [] { return statusWithInstructions(msg::incompatibleEsc); }},
        {"ready at arrival", [&](CaseTransport& stage) { stage.sim.addUnit(unitPath, ready); }, [this] { arrive(); },
         [] { return message(msg::ready); }},
        {"unit closed to this user at start",
         [this](CaseTransport& stage) {
             stage.sim.listsIds = true;  // as hidraw lists them
             SimInterface& unit = stage.sim.addUnit(unitPath);
             unit.openFails = true;
             unit.openError = simError::accessDenied;
         },
         [] { evaluateConnectionState(true); }, [] { return statusWithInstructions(msg::unitNotPermitted); }},
        {"open unit pulled out", [this](CaseTransport& stage) { openReadyUnit(stage); }, [this] { remove(); },
         [] { return statusWithInstructions(msg::unitRemoved); }},
        {"update succeeded", [this](CaseTransport& stage) { openReadyUnit(stage); }, [] { runDialogUpdate(); },
         [] { return message(msg::updateSucceeded); }},
        {"update failed at a block",
         [this](CaseTransport& stage) { openReadyUnit(stage).simUnit().addFault(SimFault::errorAtBlock(3, 0x42)); },
         [] { runDialogUpdate(); }, [] { return message(msg::updateFailedHint); }},
        {"update without a unit", [](CaseTransport&) {}, [] { runDialogUpdate(); },
         [] { return message(msg::updateFailedHint); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own CaseTransport, so a unit added or opened by one case is not
        // present in the next.
        CaseTransport stage(transport, window.calls);
        c.arrange(stage);
        window.clearRecord();

        c.act();

        // Exactly one announcement: a handling that set the hint twice, or announced again, fails
        // here.
        ASSERT_EQ(window.announcements.size(), 1u);
        EXPECT_EQ(window.announcements[0].first, control::hintBox);
        EXPECT_EQ(toUtf8(window.announcements[0].second), toUtf8(c.hint()));
        // Nothing in the window changes after the announcement: a reader that answers it at
        // once finds the state it announces.
        const std::vector<std::string> calls = windowCalls();
        ASSERT_FALSE(calls.empty());
        // The announce call must be the final window call, so any text or enable change after it
        // breaks this test.
        EXPECT_EQ(calls.back(), "announce " + std::to_string(control::hintBox));
    }
}

TEST_F(AnnouncementTest, HandlingsThatKeepTheHintAnnounceNothing) {
    const struct {
        const char* name;
        std::function<void(CaseTransport&)> arrange;
        std::function<void()> act;
    } cases[] = {
        {"nothing found at arrival", [](CaseTransport&) {}, [this] { arrive(); }},
        {"arrival while a unit is open", [this](CaseTransport& stage) { openReadyUnit(stage); },
         [this] { arrive(u"/dev/hidraw-other"); }},
        {"another device pulled out", [this](CaseTransport& stage) { openReadyUnit(stage); },
         [this] { remove(u"/dev/hidraw-other"); }},
        {"removal while none is open", [](CaseTransport&) {}, [this] { remove(); }},
        {"update cancelled at the confirmation",
         [this](CaseTransport& stage) {
             openReadyUnit(stage);
             // A queued Cancel answers the update's confirmation box, so the update stops before
             // touching the hint.
             window.boxAnswers = {BoxAnswer::Cancel};
         },
         [] { runDialogUpdate(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        c.arrange(stage);
        // boxAnswers is saved before clearRecord and put back after it, so the Cancel queued in
        // arrange is still there when act runs.
        const std::deque<BoxAnswer> answers = window.boxAnswers;
        window.clearRecord();
        window.boxAnswers = answers;

        c.act();

        EXPECT_TRUE(window.announcements.empty());
        // Besides no announcement, no text may be written to the hint box at all, not even the
        // same text again.
        EXPECT_TRUE(window.callsStartingWith("text " + std::to_string(control::hintBox)).empty());
        // Leftover answers are dropped so none is used by the next case's boxes.
        window.boxAnswers.clear();
    }
}

}  // namespace
