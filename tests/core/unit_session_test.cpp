// The unit session alone, as a front end without a window holds it: each discovery comes back
// as one status value, the record is closed for every outcome but ready before anything is
// shown, a unit that another program holds is kept and tried again, and a removal closes the
// open unit. No window is touched on the way.
#include "ui/unit_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/device_table.h"
#include "tests/core/support/core_fixture.h"

namespace {

class UnitSessionTest : public CoreTest {
protected:
    std::optional<UnitStatus> discover(bool firstEvaluation = true) {
        DiscoveryNotes notes;
        const CommandResult result = findAndOpenUnit(unitConnection, &notes);
        return session.takeDiscovery(result, notes, firstEvaluation);
    }

    // Every line of the timeline that is not a request or a pause: a call made to the window.
    std::vector<std::string> windowCalls() const {
        std::vector<std::string> calls;
        for (const std::string& call : window.calls)
            if (call.rfind("send ", 0) != 0 && call.rfind("pause ", 0) != 0) calls.push_back(call);
        return calls;
    }

    UnitSession session;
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

        const std::optional<UnitStatus> status = discover();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->outcome, c.outcome);
        EXPECT_EQ(unitIsOpen(unitConnection), c.outcome == ConnectionOutcome::Ready);
        EXPECT_FALSE(status->claimRetryEnded);
        EXPECT_TRUE(status->heldUnitPath.empty());
        // What the unit said of itself, read before the record was closed again.
        ASSERT_EQ(status->unit.has_value(), c.plugged);
        if (c.plugged) {
            EXPECT_EQ(status->unit->productId, c.config.productId);
            // The ESC's blocks are read only from a ready ESC behind a unit in normal mode.
            const bool escRead =
                c.outcome == ConnectionOutcome::IncompatibleEsc || c.outcome == ConnectionOutcome::Ready;
            EXPECT_EQ(status->unit->escTypeCode, escRead ? c.config.escTypeCode : 0u);
        }
        EXPECT_EQ(windowCalls(), std::vector<std::string>{});
    }
}

TEST_F(UnitSessionTest, AFailedDiscoveryAtAnArrivalIsNoStatus) {
    EXPECT_FALSE(discover(false).has_value());
    const std::optional<UnitStatus> atStart = discover(true);
    ASSERT_TRUE(atStart.has_value());
    EXPECT_EQ(atStart->outcome, ConnectionOutcome::NoUnit);
}

TEST_F(UnitSessionTest, AHeldUnitIsKeptTriedAgainAndForgottenOnceHad) {
    SimInterface& unit = addUnit();
    const DeviceHandle other = sim.open(unitPath);
    ASSERT_EQ(sim.claimUnit(other, unitPath), UnitClaim::claimed);

    const std::optional<UnitStatus> held = discover();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->outcome, ConnectionOutcome::UnitInUse);
    EXPECT_EQ(held->heldUnitPath, unitPath);
    EXPECT_FALSE(held->heldUnitAgain);
    EXPECT_EQ(session.heldUnitPath(), unitPath);
    // Found held again at an arrival: the same status, nothing new to say.
    const std::optional<UnitStatus> again = discover(false);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->heldUnitAgain);

    CommandResult result = resultOk;
    DiscoveryNotes notes;
    EXPECT_FALSE(session.tryHeldUnitAgain(result, notes)) << "still held";
    EXPECT_EQ(session.heldUnitPath(), unitPath);
    EXPECT_EQ(unit.writeAttempts, 0u) << "nothing was sent to the held unit";

    sim.close(other);
    notes = DiscoveryNotes{};
    ASSERT_TRUE(session.tryHeldUnitAgain(result, notes));
    EXPECT_TRUE(session.heldUnitPath().empty());
    const std::optional<UnitStatus> had = session.takeDiscovery(result, notes, true);
    ASSERT_TRUE(had.has_value());
    EXPECT_EQ(had->outcome, ConnectionOutcome::Ready);
    EXPECT_FALSE(had->claimRetryEnded) << "already forgotten when it was tried";
    EXPECT_EQ(windowCalls(), std::vector<std::string>{});
}

TEST_F(UnitSessionTest, AStatusAfterAHeldUnitEndsItsRetry) {
    addUnit();
    const DeviceHandle other = sim.open(unitPath);
    ASSERT_EQ(sim.claimUnit(other, unitPath), UnitClaim::claimed);
    ASSERT_EQ(discover()->outcome, ConnectionOutcome::UnitInUse);
    sim.unplug(unitPath);
    sim.close(other);

    const std::optional<UnitStatus> gone = discover();
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->outcome, ConnectionOutcome::NoUnit);
    EXPECT_TRUE(gone->claimRetryEnded);
    EXPECT_FALSE(session.forgetHeldUnit()) << "nothing left to forget";
}

TEST_F(UnitSessionTest, ARemovalClosesOnlyTheOpenUnitWhateverTheLetterCase) {
    const std::u16string path = u"\\\\?\\HID#VID_2F5A&PID_0002#7&2B1C&0&0000#{Aa-Zz}";
    sim.addUnit(path);
    ASSERT_EQ(discover()->outcome, ConnectionOutcome::Ready);
    EXPECT_FALSE(session.takeRemoval(u"/dev/hidraw-other"));
    EXPECT_FALSE(session.takeRemoval(path + u"0"));
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_TRUE(session.takeRemoval(u"\\\\?\\hid#vid_2f5a&pid_0002#7&2b1c&0&0000#{aA-zZ}"));
    EXPECT_FALSE(unitIsOpen(unitConnection));
    EXPECT_FALSE(session.takeRemoval(path)) << "nothing open any more";
    EXPECT_EQ(windowCalls(), std::vector<std::string>{});
}

}  // namespace
