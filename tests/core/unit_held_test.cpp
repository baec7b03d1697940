// The window beside other programs on the same unit: a unit that another program holds is a
// status of its own that the window leaves as soon as it can have the unit; the window keeps
// the unit from identification until it lets it go; stale replies never decide an update; and
// the session is held while the update sends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link/commands.h"
#include "tests/core/support/core_fixture.h"
#include "tests/core/support/update_figures.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"
#include "ui/dialog/main_dialog.h"
#include "update/session_hold.h"

namespace {

constexpr char16_t otherUnitPath[] = u"/dev/hidraw-unit-1";

class UnitHeldTest : public CoreTest {
protected:
    // Another program opens the unit and claims it.
    DeviceHandle holdElsewhere() {
        const DeviceHandle other = sim.open(unitPath);
        EXPECT_EQ(sim.claimUnit(other, unitPath), UnitClaim::claimed);
        return other;
    }

    void expectInUseShown() {
        EXPECT_EQ(window.text(control::hintBox), message(msg::unitInUse));
        EXPECT_FALSE(window.isEnabled(control::updateButton));
        EXPECT_EQ(window.text(control::escVersionField), u"0.0.0");
        EXPECT_FALSE(window.isEnabled(control::escVersionField));
        EXPECT_FALSE(unitIsOpen(unitConnection));
        EXPECT_EQ(window.claimRetryIntervalMs, claimRetryIntervalMs);
        ASSERT_FALSE(window.announcements.empty());
        EXPECT_EQ(window.announcements.back().second, message(msg::unitInUse));
    }
};

TEST_F(UnitHeldTest, AHeldUnitIsSaidPlainlyInBothLanguagesAndNothingIsSent) {
    SimInterface& unit = addUnit();
    const DeviceHandle other = holdElsewhere();
    for (Language language : {Language::English, Language::German}) {
        useLanguage(language);
        window.clearRecord();
        const auto shown = evaluateConnectionState(true);
        EXPECT_EQ(shown, ConnectionOutcome::UnitInUse);
        expectInUseShown();
        EXPECT_TRUE(window.boxes.empty());
        forgetHeldUnit();
    }
    EXPECT_EQ(message(msg::unitInUse).substr(0, 43), u"Die Programmiereinheit wird gerade von eine");
    EXPECT_EQ(unit.writeAttempts, 0u);
    sim.close(other);
}

TEST_F(UnitHeldTest, TheWindowGoesOnOnceTheOtherProgramLetsGo) {
    SimInterface& unit = addUnit();
    const DeviceHandle other = holdElsewhere();
    evaluateConnectionState(true);
    expectInUseShown();

    // Still held: a tick changes nothing on screen and sends nothing.
    window.clearRecord();
    retryHeldUnit();
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(unit.writeAttempts, 0u);

    // An arrival of some other device finds the unit still held: the same status, not told again.
    sim.addDevice(otherUnitPath, 0x046D, 0xC077);
    arrive(otherUnitPath);
    EXPECT_TRUE(window.announcements.empty());
    EXPECT_EQ(window.claimRetryIntervalMs, claimRetryIntervalMs);

    sim.close(other);
    retryHeldUnit();
    EXPECT_EQ(window.text(control::hintBox), message(msg::ready));
    EXPECT_TRUE(window.isEnabled(control::updateButton));
    EXPECT_EQ(window.text(control::escVersionField), u"1.5");
    EXPECT_EQ(window.claimRetryIntervalMs, 0u) << "the retry stops once the unit is the window's";
    EXPECT_TRUE(unitIsOpen(unitConnection));
    // And now the window holds it.
    const DeviceHandle late = sim.open(unitPath);
    EXPECT_EQ(sim.claimUnit(late, unitPath), UnitClaim::heldByAnother);
    sim.close(late);
}

TEST_F(UnitHeldTest, AHeldUnitPulledOutIsToldAsNoUnit) {
    addUnit();
    const DeviceHandle other = holdElsewhere();
    evaluateConnectionState(true);
    sim.unplug(unitPath);
    remove();  // no unit open: the removal itself changes nothing
    EXPECT_EQ(window.text(control::hintBox), message(msg::unitInUse));
    retryHeldUnit();
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::noUnit));
    EXPECT_EQ(window.claimRetryIntervalMs, 0u);
    sim.close(other);
}

TEST_F(UnitHeldTest, ClosingTheWindowStopsTryingTheUnit) {
    addUnit();
    const DeviceHandle other = holdElsewhere();
    evaluateConnectionState(true);
    cleanupOnClose();
    EXPECT_EQ(window.claimRetryIntervalMs, 0u);
    EXPECT_TRUE(heldUnitPath().empty());
    sim.close(other);
}

// The window holds the unit from identification until it is pulled out, an update fails, or the
// window closes; a success keeps it (the versions shown are the window's own to know).
TEST_F(UnitHeldTest, TheWindowHoldsTheUnitUntilItLetsItGo) {
    enum class Then { nothing, update, failUpdate, pullOut, close };
    const struct {
        const char* name;
        Then then;
        bool heldAfter;
    } cases[] = {
        {"ready", Then::nothing, true},
        {"updated", Then::update, true},
        {"update failed", Then::failUpdate, false},
        {"pulled out", Then::pullOut, false},
        {"window closed", Then::close, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        SimInterface& unit = openReadyUnit(stage);
        switch (c.then) {
            case Then::nothing:
                break;
            case Then::update:
                runDialogUpdate();
                break;
            case Then::failUpdate:
                unit.simUnit().addFault(SimFault::errorAt(command::setSystemLock, 0x11));
                runDialogUpdate();
                break;
            case Then::pullOut:
                stage.sim.unplug(unitPath);
                remove();
                stage.sim.plug(unitPath);
                break;
            case Then::close:
                cleanupOnClose();
                break;
        }
        const DeviceHandle other = stage.sim.open(unitPath);
        EXPECT_EQ(stage.sim.claimUnit(other, unitPath), c.heldAfter ? UnitClaim::heldByAnother : UnitClaim::claimed);
        stage.sim.close(other);
    }
}

// A report that arrives on the window's handle mid-update (a neighbour's reply, a late one)
// would shift every reply after it by one: a refused block would pass for accepted. Each case
// puts a report on the handle in the pause before block `staleBefore`.
TEST_F(UnitHeldTest, AStaleReplyMidUpdateNeverDecidesTheOutcome) {
    const std::uint32_t lastBlock = blocksFor(shippedImageLength());
    const struct {
        const char* name;
        std::uint32_t staleBefore;
        std::vector<std::uint8_t> stale;
        std::uint32_t refusedBlock;  // 0: none
    } cases[] = {
        {"an acknowledgement before a refused last block", lastBlock, simReplyFrame(command::writeDataBlock),
         lastBlock},
        {"an acknowledgement before a refused block 2", 2, simReplyFrame(command::writeDataBlock), 2},
        {"a refusal before an accepted block", 2, simReplyFrame(escErrorMarker, {0, 0, 0x66, 0}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        SimInterface& unit = openReadyUnit(stage);
        if (c.refusedBlock != 0) unit.simUnit().addFault(SimFault::errorAtBlock(c.refusedBlock, 0x77));
        clock.onPause = [&](std::uint32_t) {
            if (unit.simUnit().blocksWritten() + 1 == c.staleBefore && unit.simUnit().writeAddressSet())
                stage.sim.queueReportOnOpenHandles(unitPath, c.stale);
        };
        runDialogUpdate();
        clock.onPause = nullptr;
        EXPECT_EQ(unit.staleRepliesTaken, 0u);
        if (c.refusedBlock == 0) {
            EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
            continue;
        }
        ASSERT_EQ(window.boxes.size(), 2u);
        EXPECT_NE(window.boxes[1].text.find(u"0x00000077-"), std::u16string::npos) << toUtf8(window.boxes[1].text);
        ASSERT_EQ(window.progressWindows.size(), 1u);
        EXPECT_EQ(window.progressWindows[0].positions.size(), c.refusedBlock) << "failed at the refused block";
    }
}

class RecordingHold final : public SessionHold {
public:
    explicit RecordingHold(std::vector<std::string>& timeline) : timeline_(timeline) {}
    void hold(const char16_t* reason) override {
        timeline_.push_back("hold " + toUtf8(reason));
        ++holds;
    }
    void release() override {
        timeline_.push_back("release");
        ++releases;
    }
    int holds = 0;
    int releases = 0;

private:
    std::vector<std::string>& timeline_;
};

// Held from the confirmation until the last command, released before the outcome is shown, so
// a box left open never keeps the machine from sleeping.
TEST_F(UnitHeldTest, TheSessionIsHeldFromTheConfirmationToTheLastCommand) {
    RecordingHold hold(window.calls);
    useSessionHold(&hold);
    const struct {
        const char* name;
        BoxAnswer answer;
        std::optional<SimFault> fault;
        const char* firstAfterRelease;
        int holds;
    } cases[] = {
        {"success", BoxAnswer::Ok, std::nullopt, "enable 1002 0", 1},
        {"failure", BoxAnswer::Ok, SimFault::errorAtBlock(3, 0x10), "enable 1002 0", 1},
        {"declined", BoxAnswer::Cancel, std::nullopt, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        SimInterface& unit = openReadyUnit(stage);
        if (c.fault) unit.simUnit().addFault(*c.fault);
        window.boxAnswers = {c.answer};
        hold.holds = hold.releases = 0;
        runDialogUpdate();
        EXPECT_EQ(hold.holds, c.holds);
        EXPECT_EQ(hold.releases, c.holds);
        EXPECT_FALSE(sessionHeldForUpdate());
        if (c.holds == 0) continue;
        std::size_t held = 0, released = 0, lastSend = 0;
        for (std::size_t i = 0; i < window.calls.size(); ++i) {
            if (window.calls[i].rfind("hold ", 0) == 0) held = i;
            if (window.calls[i] == "release") released = i;
            if (window.calls[i].rfind("send ", 0) == 0) lastSend = i;
        }
        EXPECT_EQ(window.calls[held], "hold " + toUtf8(message(msg::updateHoldsSession)));
        EXPECT_EQ(window.calls[held - 1].rfind("box ", 0), 0u) << "right after the confirmation";
        EXPECT_EQ(window.calls[held + 1].rfind("send 0b", 0), 0u);
        EXPECT_GT(released, lastSend);
        EXPECT_EQ(window.calls.at(released + 1).rfind(c.firstAfterRelease, 0), 0u) << window.calls.at(released + 1);
    }
    useSessionHold(nullptr);
}

}  // namespace
