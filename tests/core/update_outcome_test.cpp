// The update's outcome as a value: for every step and every kind of fault it says what the
// failure box says, and every confirmed update hands exactly one outcome to the history.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "link/commands.h"
#include "tests/core/support/core_fixture.h"
#include "tests/core/support/update_figures.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"
#include "update/update_history.h"

namespace {

// Keeps every outcome handed to the history, in arrival order, so a test can count them and
// compare their fields with the value the update returned.
class RecordingHistory final : public UpdateHistory {
public:
    void record(const UpdateOutcome& outcome) override { outcomes.push_back(outcome); }
    std::vector<UpdateOutcome> outcomes;
};

class UpdateOutcomeTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Installed after the base setup so that every update run in a test reports into this
        // fixture's own history.
        useUpdateHistory(&history);
    }
    void TearDown() override {
        // Detached before the base teardown, so nothing is left pointing at this member once the
        // fixture is destroyed.
        useUpdateHistory(nullptr);
        CoreTest::TearDown();
    }

    // The "0x%08x-0x%08x" that ends the failure box, or nothing when it has no such line.
    std::string errorLineOfBox() const {
        // Only the first box with an error icon is looked at: the loop returns on its first match,
        // and with no error box the result is empty.
        for (const RecordedBox& box : window.boxes) {
            if (box.icon != BoxIcon::Error) continue;
            const std::string text = toUtf8(box.text);
            // The last "0x" begins the second code, and the first code starts 11 characters
            // earlier ("0x", eight hex digits, a dash); in "0xfffffffe-0x0000001f" the check at
            // that spot finds "0x" and the whole pair is returned.
            const std::size_t at = text.rfind("0x");
            return at != std::string::npos && at >= 11 && text.compare(at - 11, 2, "0x") == 0 ? text.substr(at - 11)
                                                                                              : std::string();
        }
        return {};
    }

    RecordingHistory history;
};

// Prints the outcome's two codes the way the box does, or returns empty when the outcome says no
// line was shown, so it can be compared directly with errorLineOfBox; a command result of -2 with
// last error 31 becomes "0xfffffffe-0x0000001f".
std::string codes(const UpdateOutcome& outcome) {
    if (!outcome.errorLineShown) return {};
    char text[32];
    std::snprintf(text, sizeof text, "0x%08x-0x%08x", static_cast<std::uint32_t>(outcome.commandResult),
                  outcome.lastError);
    return text;
}

SimFault withError(SimFault fault, std::uint32_t errorCode) {
    // Works on a copy, so a fault from a factory can be given the error code it leaves behind
    // inside an initializer.
    fault.errorCode = errorCode;
    return fault;
}

TEST_F(UpdateOutcomeTest, EveryStepAndFaultKindIsTheValueOfWhatTheBoxShows) {
    // Serves both as the block count and as the number of the final block, which the last case
    // faults on.
    const std::uint32_t lastBlock = blocksFor(shippedImageLength());
    const struct {
        const char* name;
        SimFault fault;
        UpdateStep step;
        // Blocks the unit accepted: a fault at block N leaves N-1, and a fault before the stream
        // leaves 0.
        std::uint32_t blocksSent;
        bool removed;
    } cases[] = {
        {"lock refused", SimFault::errorAt(command::setSystemLock, 0x21), UpdateStep::lock, 0, false},
        {"lock not confirmed", SimFault::at(SimFaultKind::wrongEcho, command::setSystemLock), UpdateStep::lock, 0,
         false},
        {"lock not written", withError(SimFault::at(SimFaultKind::writeFails, command::setSystemLock), 31),
         UpdateStep::lock, 0, false},
        {"unprotect not confirmed", SimFault::at(SimFaultKind::wrongEcho, command::setEscWriteProtection),
         UpdateStep::unprotect, 0, false},
        {"unprotect unanswered", SimFault::at(SimFaultKind::noReply, command::setEscWriteProtection),
         UpdateStep::unprotect, 0, false},
        {"erase reply lost", withError(SimFault::at(SimFaultKind::readFails, command::eraseEscFirmware), 5),
         UpdateStep::erase, 0, false},
        {"pulled out at the erase", SimFault::at(SimFaultKind::unplugAtReply, command::eraseEscFirmware),
         UpdateStep::erase, 0, true},
        {"address refused", SimFault::errorAt(command::setWriteAddress, 0xDEADBEEF), UpdateStep::setAddress, 0, false},
        {"block 1 refused", SimFault::errorAtBlock(1, 0x77), UpdateStep::writeBlock, 0, false},
        {"block 246 with the error marker", SimFault::atBlock(SimFaultKind::errorMarker, 246), UpdateStep::writeBlock,
         245, false},
        {"pulled out at block 100", SimFault::atBlock(SimFaultKind::unplugAtRequest, 100), UpdateStep::writeBlock, 99,
         true},
        {"last block unanswered", SimFault::atBlock(SimFaultKind::noReply, lastBlock), UpdateStep::writeBlock,
         lastBlock - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on its own staged transport that records into the window's calls, so
        // faults and units from one case don't carry into the next.
        CaseTransport stage(transport, window.calls);
        SimInterface& unit = openReadyUnit(stage);
        unit.simUnit().addFault(c.fault);
        // Cleared per case so the single-outcome check below counts only this run.
        history.outcomes.clear();

        const UpdateOutcome outcome = runDialogUpdate();

        EXPECT_EQ(outcome.result, UpdateResult::failed);
        EXPECT_EQ(outcome.failedStep, c.step);
        EXPECT_TRUE(outcome.errorLineShown);
        EXPECT_EQ(codes(outcome), errorLineOfBox());
        // Needed beside the equality above, which two empty strings would also pass.
        EXPECT_FALSE(errorLineOfBox().empty());
        EXPECT_EQ(outcome.blocksSent, c.blocksSent);
        EXPECT_EQ(outcome.blocksTotal, lastBlock);
        EXPECT_EQ(outcome.unitRemoved, c.removed);
        // The unit part holds the version read before the update began, not whatever the failed
        // write left on the unit.
        EXPECT_EQ(outcome.unit.escFirmwareVersion, 0x0105);
        EXPECT_EQ(outcome.imageVersion, 0x0200);
        // Exactly one outcome per confirmed update, whether it failed at the lock or in the last
        // block.
        ASSERT_EQ(history.outcomes.size(), 1u);
        EXPECT_EQ(history.outcomes[0].failedStep, c.step);
        EXPECT_EQ(history.outcomes[0].commandResult, outcome.commandResult);
    }
}

TEST_F(UpdateOutcomeTest, SuccessDeclineAndAMissingUnitAreValuesToo) {
    SimInterface& unit = openReadyUnit();
    const UpdateOutcome succeeded = runDialogUpdate();
    EXPECT_EQ(succeeded.result, UpdateResult::succeeded);
    EXPECT_EQ(succeeded.failedStep, UpdateStep::none);
    EXPECT_FALSE(succeeded.errorLineShown);
    // A success has streamed every block, 491 for the shipped image.
    EXPECT_EQ(succeeded.blocksSent, succeeded.blocksTotal);
    EXPECT_EQ(succeeded.blocksTotal, blocksFor(shippedImageLength()));
    EXPECT_EQ(succeeded.unit.productId, unit.attributes.productId);
    EXPECT_EQ(succeeded.unit.unitFirmwareVersion, unit.simUnit().config().unitFirmwareVersion);
    EXPECT_EQ(succeeded.unit.escTypeCode, unit.simUnit().config().escTypeCode);
    EXPECT_EQ(succeeded.unit.escBootloaderVersion, 0x0103u);
    EXPECT_EQ(succeeded.unit.escFirmwareVersion, 0x0105);
    ASSERT_EQ(history.outcomes.size(), 1u);

    // The version warning declined: nothing sent, nothing kept.
    window.boxAnswers = {BoxAnswer::Ok, BoxAnswer::No};
    // The first update left the unit at the image's own version, so this run meets the version
    // warning; OK then No declines it, and a declined update adds nothing to the history.
    EXPECT_EQ(runDialogUpdate().result, UpdateResult::notConfirmed);
    EXPECT_EQ(history.outcomes.size(), 1u);

    // Update without a unit: the box has no error line, and nothing was confirmed.
    resetConnection(unitConnection);
    // After the reset no unit is open, so the box carries no code line and, nothing having been
    // confirmed, the history stays at one entry.
    const UpdateOutcome noUnit = runDialogUpdate();
    EXPECT_EQ(noUnit.failedStep, UpdateStep::noUnit);
    EXPECT_FALSE(noUnit.errorLineShown);
    EXPECT_EQ(errorLineOfBox(), "");
    EXPECT_EQ(history.outcomes.size(), 1u);
}

// The history is told when the last command has gone, before the failure box opens: a box
// left open never keeps the line from the file.
TEST_F(UpdateOutcomeTest, TheHistoryHasTheOutcomeBeforeTheFailureBoxOpens) {
    SimInterface& unit = openReadyUnit();
    unit.simUnit().addFault(SimFault::errorAtBlock(3, 0x10));
    std::size_t keptWhileBoxOpen = 0;
    bool errorBoxOpened = false;
    // Runs while each box is open; only the error box samples the history size, which must already
    // hold the outcome.
    window.whileBoxOpen = [&](const RecordedBox& box) {
        if (box.icon != BoxIcon::Error) return;
        errorBoxOpened = true;
        keptWhileBoxOpen = history.outcomes.size();
    };
    const UpdateOutcome outcome = runDialogUpdate();
    ASSERT_TRUE(errorBoxOpened);
    EXPECT_EQ(keptWhileBoxOpen, 1u);
    ASSERT_EQ(history.outcomes.size(), 1u);
    EXPECT_EQ(history.outcomes[0].blocksSent, outcome.blocksSent);
}

TEST_F(UpdateOutcomeTest, AUnitPulledOutDuringTheConfirmationIsARemovalWithoutErrorLine) {
    openReadyUnit();
    // Unplugging and reporting the removal while the confirmation box is open leaves the update to
    // begin with no unit behind it.
    window.whileBoxOpen = [this](const RecordedBox&) {
        sim.unplug(unitPath);
        remove();
    };
    const UpdateOutcome outcome = runDialogUpdate();
    // The update stops at its first step, the lock, and the failure carries no error line because
    // no command reached the unit.
    EXPECT_EQ(outcome.failedStep, UpdateStep::lock);
    EXPECT_FALSE(outcome.errorLineShown);
    EXPECT_TRUE(outcome.unitRemoved);
    EXPECT_EQ(outcome.unit.escFirmwareVersion, 0x0105) << "what the unit said before";
    ASSERT_EQ(history.outcomes.size(), 1u);
    EXPECT_TRUE(history.outcomes[0].unitRemoved);
}

}  // namespace
