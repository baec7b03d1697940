// The unit session through its view alone, as a front end without a window holds the unit:
// each discovery comes to one status value, the record is closed for every outcome but ready
// before the view hears of it, a unit that another program holds is kept and tried again, a
// removal closes the open unit, and the update's end reaches the view. No window is touched.
#include "ui/unit_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/device_table.h"
#include "tests/core/support/core_fixture.h"

namespace {

// Keeps what it is shown, and whether the record was open at that moment.
class RecordingView final : public UnitView {
public:
    void showStatus(const UnitStatus& status) override {
        statuses.push_back(status);
        openWhenShown.push_back(unitIsOpen(unitConnection));
    }
    void showUpdateEnd(const UpdateOutcome& outcome) override { ends.push_back(outcome); }

    std::vector<UnitStatus> statuses;
    std::vector<bool> openWhenShown;
    std::vector<UpdateOutcome> ends;
};

// Answers both questions as told, and shows no progress.
class AnsweringQuestions final : public UpdateQuestions {
public:
    bool confirmUpdate() override { return answer; }
    bool confirmOverNewerFirmware() override { return answer; }
    bool answer = true;
};

class UnitSessionTest : public CoreTest {
protected:
    // Every line of the timeline that is not a request or a pause: a call made to the window.
    std::vector<std::string> windowCalls() const {
        std::vector<std::string> calls;
        for (const std::string& call : window.calls)
            if (call.rfind("send ", 0) != 0 && call.rfind("pause ", 0) != 0) calls.push_back(call);
        return calls;
    }

    DeviceHandle holdElsewhere() {
        const DeviceHandle other = sim.open(unitPath);
        EXPECT_EQ(sim.claimUnit(other, unitPath), UnitClaim::claimed);
        return other;
    }

    RecordingView view;
    UnitSession session{view};
};

SimUnitConfig configWith(void (*change)(SimUnitConfig&)) {
    SimUnitConfig config;
    change(config);
    return config;
}

TEST_F(UnitSessionTest, EachDiscoveryIsOneValueAndOnlyAReadyUnitStaysOpen) {
    const struct {
        const char* name;
        bool plugged;
        SimUnitConfig config;
        ConnectionOutcome outcome;
    } cases[] = {
        {"no unit", false, {}, ConnectionOutcome::NoUnit},
        {"unit in its bootloader", true, configWith([](SimUnitConfig& c) { c.modeByte = 1; }),
         ConnectionOutcome::WrongUnitMode},
        {"no ESC ready", true, configWith([](SimUnitConfig& c) { c.escLinkState = 1; }),
         ConnectionOutcome::NoUpdatableEsc},
        {"ESC of another type", true, configWith([](SimUnitConfig& c) { c.escTypeCode = 0x01020304; }),
         ConnectionOutcome::IncompatibleEsc},
        {"ready", true, {}, ConnectionOutcome::Ready},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        if (c.plugged) stage.sim.addUnit(unitPath, c.config);
        window.clearRecord();
        view.statuses.clear();
        view.openWhenShown.clear();

        EXPECT_EQ(session.discover(true), c.outcome);
        ASSERT_EQ(view.statuses.size(), 1u);
        const UnitStatus& status = view.statuses[0];
        EXPECT_EQ(status.outcome, c.outcome);
        const bool ready = c.outcome == ConnectionOutcome::Ready;
        EXPECT_EQ(view.openWhenShown[0], ready) << "closed before it is shown";
        EXPECT_EQ(unitIsOpen(unitConnection), ready);
        EXPECT_FALSE(status.claimRetryEnded);
        EXPECT_FALSE(status.unitRemoved);
        EXPECT_TRUE(status.heldUnitPath.empty());
        // What the unit said of itself, read before the record was closed again.
        ASSERT_EQ(status.unit.has_value(), c.plugged);
        if (c.plugged) {
            EXPECT_EQ(status.unit->productId, c.config.productId);
            // The ESC's blocks are read only from a ready ESC behind a unit in normal mode.
            const bool escRead = c.outcome == ConnectionOutcome::IncompatibleEsc || ready;
            EXPECT_EQ(status.unit->escTypeCode, escRead ? c.config.escTypeCode : 0u);
        }
        EXPECT_EQ(windowCalls(), std::vector<std::string>{});
    }
}

TEST_F(UnitSessionTest, AnArrivalDiscoversOnlyWhileNoUnitIsOpenAndAFailedOneShowsNothing) {
    EXPECT_FALSE(session.follow({DeviceChange::arrived, unitPath}).has_value());
    EXPECT_TRUE(view.statuses.empty());

    SimInterface& unit = addUnit();
    EXPECT_EQ(session.follow({DeviceChange::arrived, unitPath}), ConnectionOutcome::Ready);
    const std::uint32_t opens = unit.openAttempts;
    EXPECT_FALSE(session.follow({DeviceChange::arrived, u"/dev/hidraw-other"}).has_value());
    EXPECT_EQ(unit.openAttempts, opens) << "no discovery while a unit is open";
    EXPECT_EQ(view.statuses.size(), 1u);
}

TEST_F(UnitSessionTest, AHeldUnitIsKeptTriedAgainAndForgottenOnceHad) {
    SimInterface& unit = addUnit();
    const DeviceHandle other = holdElsewhere();

    EXPECT_EQ(session.discover(true), ConnectionOutcome::UnitInUse);
    ASSERT_EQ(view.statuses.size(), 1u);
    EXPECT_EQ(view.statuses[0].heldUnitPath, unitPath);
    EXPECT_FALSE(view.statuses[0].heldUnitAgain);
    EXPECT_EQ(session.heldUnitPath(), unitPath);
    // Found held again at an arrival: the same status, nothing new to say.
    EXPECT_EQ(session.follow({DeviceChange::arrived, u"/dev/hidraw-other"}), ConnectionOutcome::UnitInUse);
    ASSERT_EQ(view.statuses.size(), 2u);
    EXPECT_TRUE(view.statuses[1].heldUnitAgain);

    EXPECT_FALSE(session.retryHeldUnit().has_value()) << "still held";
    EXPECT_EQ(view.statuses.size(), 2u);
    EXPECT_EQ(session.heldUnitPath(), unitPath);
    EXPECT_EQ(unit.writeAttempts, 0u) << "nothing was sent to the held unit";

    sim.close(other);
    EXPECT_EQ(session.retryHeldUnit(), ConnectionOutcome::Ready);
    EXPECT_TRUE(session.heldUnitPath().empty());
    ASSERT_EQ(view.statuses.size(), 3u);
    EXPECT_TRUE(view.statuses[2].claimRetryEnded);
    EXPECT_FALSE(session.retryHeldUnit().has_value()) << "nothing held any more";
    EXPECT_EQ(windowCalls(), std::vector<std::string>{});
}

TEST_F(UnitSessionTest, AStatusAfterAHeldUnitEndsItsRetry) {
    addUnit();
    const DeviceHandle other = holdElsewhere();
    ASSERT_EQ(session.discover(true), ConnectionOutcome::UnitInUse);
    sim.unplug(unitPath);
    sim.close(other);

    EXPECT_EQ(session.discover(true), ConnectionOutcome::NoUnit);
    ASSERT_EQ(view.statuses.size(), 2u);
    EXPECT_TRUE(view.statuses[1].claimRetryEnded);
    EXPECT_FALSE(session.forgetHeldUnit()) << "nothing left to forget";
}

TEST_F(UnitSessionTest, ARemovalClosesOnlyTheOpenUnitWhateverTheLetterCase) {
    const std::u16string path = u"\\\\?\\HID#VID_2F5A&PID_0002#7&2B1C&0&0000#{Aa-Zz}";
    sim.addUnit(path);
    ASSERT_EQ(session.discover(true), ConnectionOutcome::Ready);
    for (const std::u16string& other : {std::u16string(u"/dev/hidraw-other"), path + u"0"})
        EXPECT_FALSE(session.follow({DeviceChange::removed, other}).has_value());
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_EQ(view.statuses.size(), 1u);

    EXPECT_EQ(session.follow({DeviceChange::removed, u"\\\\?\\hid#vid_2f5a&pid_0002#7&2b1c&0&0000#{aA-zZ}"}),
              ConnectionOutcome::NoUnit);
    EXPECT_FALSE(unitIsOpen(unitConnection));
    ASSERT_EQ(view.statuses.size(), 2u);
    EXPECT_TRUE(view.statuses[1].unitRemoved);
    EXPECT_FALSE(view.openWhenShown[1]);
    EXPECT_FALSE(session.follow({DeviceChange::removed, path}).has_value()) << "nothing open any more";
    EXPECT_EQ(windowCalls(), std::vector<std::string>{});
}

TEST_F(UnitSessionTest, TheUpdatesEndReachesTheViewAsItsOutcome) {
    openReadyUnit();
    AnsweringQuestions questions;
    NoProgress progress;
    questions.answer = false;
    const UpdateOutcome declined = session.update(questions, progress);
    questions.answer = true;
    const UpdateOutcome updated = session.update(questions, progress);

    ASSERT_EQ(view.ends.size(), 2u);
    EXPECT_EQ(view.ends[0].result, UpdateResult::notConfirmed);
    EXPECT_EQ(declined.result, UpdateResult::notConfirmed);
    EXPECT_EQ(view.ends[1].result, UpdateResult::succeeded);
    EXPECT_EQ(view.ends[1].blocksSent, updated.blocksSent);
    EXPECT_EQ(updated.blocksSent, updated.blocksTotal);
    EXPECT_EQ(windowCalls(), std::vector<std::string>{});
}

}  // namespace
