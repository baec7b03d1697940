// While the update waits (a pause, a reply that is slow to come) the window is served, and
// with it whatever the user or the system sends the dialog: the Close and Update commands and
// device arrivals and removals. None of them may act in the middle of the update.
#include <gtest/gtest.h>

#include <functional>

#include "link/commands.h"
#include "link/keep_alive.h"
#include "sim/simulated_time.h"
#include "tests/core/support/core_fixture.h"
#include "tests/core/support/update_figures.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"
#include "ui/dialog/main_dialog.h"

namespace {

constexpr char16_t otherPath[] = u"/dev/hidraw-other-7";

// Each serving delivers everything a restless user and a busy bus could: both commands, the
// removal of the unit in use and the arrival of another interface.
class RestlessWindow final : public WindowKeeper {
public:
    explicit RestlessWindow(std::function<void()> deliverAll) : deliverAll_(std::move(deliverAll)) {}
    void serveWindowSystem() override {
        ++servings;
        deliverAll_();
    }
    int servings = 0;

private:
    std::function<void()> deliverAll_;
};

// The real clock's waiting on simulated time: each pause serves the window as it runs.
class ServingClock final : public Clock {
public:
    void pause(std::uint32_t milliseconds) override {
        waitServingWindow(time.now() + std::chrono::milliseconds(milliseconds), time);
    }
    SimulatedTime time;
};

class EventsDuringWaitsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        useWindowKeeper(&restless);
    }
    void TearDown() override {
        useWindowKeeper(nullptr);
        CoreTest::TearDown();
    }

    void deliverAll() {
        answers.push_back(handleDialogCommand(control::closeButton));
        answers.push_back(handleDialogCommand(control::updateButton));
        answers.push_back(deliver(0x8004, unitPath));
        answers.push_back(deliver(0x8000, otherPath));
    }

    // Nothing the deliveries asked for happened: no second update, no discovery, no close.
    void expectNothingActedUpon(std::uint32_t opensBefore) {
        EXPECT_GT(restless.servings, 0);
        EXPECT_TRUE(window.endDialogResults.empty());
        EXPECT_EQ(window.callsStartingWith("unregister").size(), 0u);
        EXPECT_EQ(window.boxes.size(), expectedBoxes);
        EXPECT_EQ(sim.find(unitPath)->opens, opensBefore);
        EXPECT_EQ(sim.find(otherPath)->openAttempts, 0u);
        for (int answer : answers) EXPECT_EQ(answer, 1);
    }

    RestlessWindow restless{[this] { deliverAll(); }};
    std::vector<int> answers;
    std::size_t expectedBoxes = 1;
};

TEST_F(EventsDuringWaitsTest, DuringThePausesNothingActsAndTheUpdateSucceeds) {
    SimInterface& unit = openReadyUnit();
    addUnit({}, otherPath);
    const std::uint32_t opensBefore = unit.opens;
    ServingClock serving;
    useClock(&serving);
    runDialogUpdate();
    useClock(&clock);

    expectNothingActedUpon(opensBefore);
    EXPECT_EQ(unit.simUnit().writtenImage().size(), shippedImageLength());
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_EQ(window.text(control::hintBox), u"The update of the ESC was successful!");
    // Served through every pause of the update: at least once per block.
    EXPECT_GE(restless.servings, static_cast<int>(blocksFor(shippedImageLength())));
}

TEST_F(EventsDuringWaitsTest, DuringASlowReplyNothingActsAndTheTimeoutIsReported) {
    SimInterface& unit = openReadyUnit();
    addUnit({}, otherPath);
    const std::uint32_t opensBefore = unit.opens;
    unit.simUnit().addFault(SimFault::atBlock(SimFaultKind::noReply, 100));
    SimulatedTime replyTime;
    sim.waitOutReplyTimeout = true;
    sim.replyWaitTimer = &replyTime;
    runDialogUpdate();

    // The whole bounded wait was served, in slices no longer than the keeper's interval.
    EXPECT_GE(restless.servings, static_cast<int>(replyTimeoutMs / keepAliveIntervalMs));
    expectedBoxes = 2;
    expectNothingActedUpon(opensBefore);
    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_NE(toUtf8(window.boxes[1].text).find("0xfffffffd-"), std::string::npos);
    EXPECT_FALSE(unitIsOpen(unitConnection));
    EXPECT_EQ(window.text(control::hintBox), message(msg::updateFailedHint));
}

TEST_F(EventsDuringWaitsTest, OutsideAWaitTheSameEventsActAsBefore) {
    // The guard is the wait's alone: delivered from the message loop, they do their work.
    openReadyUnit();
    EXPECT_EQ(deliver(0x8004, unitPath), 1);
    EXPECT_FALSE(unitIsOpen(unitConnection));
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::unitRemoved));
    EXPECT_EQ(handleDialogCommand(control::closeButton), 1);
    EXPECT_EQ(window.endDialogResults, std::vector<int>{2});
    EXPECT_EQ(restless.servings, 0);
}

}  // namespace
