// The whole update as the main dialog runs it against the simulated unit: its boxes, the
// command steps with their pauses, the streamed image, success, every failure, and recovery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "link/commands.h"
#include "resources/resource_data.h"
#include "tests/core/support/core_fixture.h"
#include "tests/core/support/update_figures.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"
#include "update/firmware_image.h"
#include "update/update_pauses.h"

namespace {

// Copies the image resource's bytes into a vector so it can be compared with what the simulated
// unit was written.
std::vector<std::uint8_t> shippedImage() {
    const ResourceBytes image = firmwareImageResource();
    return {image.data, image.data + image.length};
}

// The English line a failure box appends; the result is printed as unsigned, so -3 shows as
// 0xfffffffd.
std::string errorLine(std::uint32_t result, std::uint32_t lastError) {
    char line[96];
    std::snprintf(line, sizeof line, "The system shows following errorcode: 0x%08x-0x%08x", result, lastError);
    return line;
}

class UpdateTest : public CoreTest {
protected:
    // Only the commands sent and the pauses, in order.
    std::vector<std::string> pacing() const {
        // Keeps only requests and pauses, the parts whose order and spacing the unit depends on.
        std::vector<std::string> lines;
        for (const std::string& call : window.calls) {
            if (call.rfind("send ", 0) == 0 || call.rfind("pause ", 0) == 0) lines.push_back(call);
        }
        return lines;
    }

    std::size_t indexOf(const std::string& prefix, std::size_t from = 0) const {
        for (std::size_t i = from; i < window.calls.size(); ++i) {
            if (window.calls[i].rfind(prefix, 0) == 0) return i;
        }
        // Returns the size when nothing matches, so a missing line orders after every present one
        // in a less-than check.
        return window.calls.size();
    }

    // After any failure the dialog shows no unit: the connection and every handle are closed, the
    // update button is off and the version field is reset and disabled.
    void expectNoUnitAfterFailure() {
        EXPECT_FALSE(unitIsOpen(unitConnection));
        EXPECT_EQ(sim.openHandleCount(), 0u);
        EXPECT_FALSE(window.isEnabled(control::updateButton));
        EXPECT_EQ(window.text(control::escVersionField), u"0.0.0");
        EXPECT_FALSE(window.isEnabled(control::escVersionField));
        EXPECT_EQ(window.text(control::hintBox), message(msg::updateFailedHint));
    }

    void expectConfirmationBox(const RecordedBox& box) {
        EXPECT_EQ(box.caption, message(msg::confirmCaption));
        EXPECT_EQ(box.text, message(msg::confirmText));
        EXPECT_EQ(box.buttons, BoxButtons::OkCancel);
        EXPECT_EQ(box.icon, BoxIcon::Warning);
    }

    void expectFailureBox(const RecordedBox& box, MessageId text, const std::string& line) {
        EXPECT_EQ(box.caption, u"Update failed!");
        // The code line follows the message after "\r\n" only when one is expected; an empty line
        // means the box holds the message alone.
        EXPECT_EQ(toUtf8(box.text), toUtf8(message(text)) + (line.empty() ? "" : "\r\n" + line));
        EXPECT_EQ(box.buttons, BoxButtons::Ok);
        EXPECT_EQ(box.icon, BoxIcon::Error);
    }
};

// The figures of the shipped image as the update's design states them, worked out from the
// block size, the image's length and the pauses.
TEST(UpdateFiguresTest, TheShippedImageMakes491BlocksAnd14900MsOfPauses) {
    // 23552 bytes in 48-byte blocks: 490 full blocks carry 23520 bytes, and the remaining 32 need
    // a 491st.
    EXPECT_EQ(shippedImageLength(), 23552u);
    EXPECT_EQ(blocksFor(shippedImageLength()), 491u);
    // 14900 is 20 + 20 + 1000 + 4000 + 20 + 20 = 5080 before the first block, plus 491 × 20 = 9820
    // after the blocks.
    EXPECT_EQ(updatePausesMs(shippedImageLength()), 14900u);
    const struct {
        std::uint32_t blocks;
        // The bar values agree with bytes sent over length, rounded down: 5 blocks are 240 of
        // 23552 bytes, 1.02 percent, shown as 1; 246 blocks give 11808, 50.1, so 50; 490 blocks
        // give 23520, 99.86, so 99.
        int bar;
    } bars[] = {{1, 0}, {4, 0}, {5, 1}, {246, 50}, {486, 99}, {490, 99}, {491, 100}};
    for (const auto& b : bars) EXPECT_EQ(progressAfter(b.blocks, shippedImageLength()), b.bar) << b.blocks;
    EXPECT_EQ(blocksFor(96), 2u) << "no empty block after a multiple of 48";
    EXPECT_EQ(blocksFor(4), 1u);
}

// The program's own sum of its pauses, by which a front end tells the time an update still
// takes, agrees with the figures above for short, odd and shipped images.
TEST(UpdateFiguresTest, TheProgramsSumOfPausesAgrees) {
    // Each length is checked on its own so a failure names the image size that disagrees.
    for (std::uint32_t length : {4u, 48u, 96u, 100u, shippedImageLength()})
        EXPECT_EQ(fixedPausesOfUpdateMs(length), updatePausesMs(length)) << length;
}

TEST_F(UpdateTest, WholeUpdateSendsTheImageWithItsPausesAndShowsSuccess) {
    SimInterface& unit = openReadyUnit();
    runDialogUpdate();

    // The fixed steps before the stream, each followed by its pauses; then one request and one 20
    // ms pause per block; then the two closing requests, which have no pause.
    std::vector<std::string> expected = {"send 0b",    "pause 20",   "send 20",  "pause 20", "send 1e",
                                         "pause 1000", "pause 4000", "pause 20", "send 1f",  "pause 20"};
    const std::uint32_t length = shippedImageLength();
    const std::uint32_t blocks = blocksFor(length);
    for (std::uint32_t block = 0; block < blocks; ++block) {
        expected.push_back("send 1b");
        expected.push_back("pause 20");
    }
    expected.push_back("send 20");
    expected.push_back("send 0b");
    EXPECT_EQ(pacing(), expected);
    // The fake clock adds up every pause, so the whole run must take exactly the computed 14900 ms
    // for the shipped image.
    EXPECT_EQ(clock.totalMs, updatePausesMs(length));

    EXPECT_EQ(unit.simUnit().writtenImage(), shippedImage());
    EXPECT_FALSE(unit.simUnit().systemLocked());
    EXPECT_TRUE(unit.simUnit().escWriteProtected());
    // Full blocks, then the short rest as whole words.
    std::vector<std::uint8_t> lengthBytes;
    for (const SimReportRecord& request : sim.requests()) {
        // Byte 1 of a request is the command and byte 2 the length of the data it carries.
        if (request.bytes[1] == command::writeDataBlock) lengthBytes.push_back(request.bytes[2]);
    }
    ASSERT_EQ(lengthBytes.size(), blocks);
    EXPECT_EQ(std::count(lengthBytes.begin(), lengthBytes.end() - 1, blockBytes), blocks - 1);
    // For the shipped image the last block carries 23552 - 490 × 48 = 32 bytes.
    EXPECT_EQ(lengthBytes.back(), length - (blocks - 1) * blockBytes);

    ASSERT_EQ(window.progressWindows.size(), 1u);
    const RecordedProgressWindow& progress = window.progressWindows[0];
    EXPECT_EQ(progress.title, u"Firmware update in progress, please wait...");
    EXPECT_EQ(progress.x, 200);
    EXPECT_EQ(progress.y, 275);
    EXPECT_EQ(progress.width, 400);
    EXPECT_EQ(progress.height, 50);
    EXPECT_TRUE(progress.destroyed);
    const std::vector<int>& positions = progress.positions;
    ASSERT_EQ(positions.size(), blocks + 1);  // 0 before the first block, then one per block
    for (std::uint32_t block = 0; block <= blocks; ++block)
        EXPECT_EQ(positions[block], progressAfter(block, length)) << block;
    // Only the final position reaches 100, when the last block has been accepted.
    EXPECT_EQ(positions.back(), 100);
    // The progress window is gone before the closing commands.
    EXPECT_LT(indexOf("destroy " + std::to_string(progress.ref)), indexOf("send 20", indexOf("send 1b")));

    ASSERT_EQ(window.boxes.size(), 1u);
    expectConfirmationBox(window.boxes[0]);
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_EQ(escFirmwareVersion(unitConnection), 0x0200);
    EXPECT_EQ(window.text(control::escVersionField), u"2.0");
    EXPECT_FALSE(window.isEnabled(control::updateButton));
    EXPECT_EQ(window.text(control::hintBox), u"The update of the ESC was successful!");
    ASSERT_GE(window.calls.size(), 2u);
    // The success message is set on the hint box and then announced, as the last two window calls.
    EXPECT_EQ(window.calls[window.calls.size() - 2], "text 40004 The update of the ESC was successful!");
    EXPECT_EQ(window.calls.back(), "announce 40004");
}

TEST_F(UpdateTest, CancelAtTheFirstConfirmationChangesNothing) {
    openReadyUnit();
    // Snapshots taken after the unit is open, so a cancelled update must leave every text and
    // enabled state as it found them.
    const auto textsBefore = window.texts;
    const auto enabledBefore = window.enabled;
    const std::size_t requestsBefore = sim.requests().size();
    for (BoxAnswer answer : {BoxAnswer::Cancel, BoxAnswer::No}) {
        window.clearRecord();
        window.boxAnswers = {answer};
        runDialogUpdate();
        ASSERT_EQ(window.boxes.size(), 1u);
        expectConfirmationBox(window.boxes[0]);
        // The confirmation box is the only thing recorded: no request, text change or pause
        // follows either refusal.
        EXPECT_EQ(window.calls.size(), 1u);
    }
    EXPECT_EQ(sim.requests().size(), requestsBefore);
    EXPECT_EQ(window.texts, textsBefore);
    EXPECT_EQ(window.enabled, enabledBefore);
    EXPECT_TRUE(unitIsOpen(unitConnection));
}

TEST_F(UpdateTest, VersionWarningForTheSameOrANewerFirmwareOnly) {
    // The warning comes only from the image's own version upward; 0xFFFF, which the unit reports
    // with no firmware, and 0 are not warned about.
    const struct {
        std::uint16_t installed;
        bool warned;
    } cases[] = {{0x01FF, false}, {0x0200, true}, {0x0201, true}, {0xFFFE, true}, {0xFFFF, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        CaseTransport stage(transport, window.calls);
        // A reference to this case's own simulated transport, checked below for protocol
        // violations after the connection is reset.
        SimTransport& fresh = stage.sim;
        SimUnitConfig config;
        config.escFirmwareVersion = c.installed;
        SimInterface& unit = openReadyUnit(stage, config);
        const std::uint32_t requestsBefore = unit.writes;
        // OK at the confirmation, No at the warning if there is one.
        window.boxAnswers = {BoxAnswer::Ok, BoxAnswer::No};
        runDialogUpdate();
        if (c.warned) {
            ASSERT_EQ(window.boxes.size(), 2u);
            EXPECT_EQ(window.boxes[1].caption, u"Newer firmware found.");
            EXPECT_EQ(window.boxes[1].text, message(msg::versionWarning));
            EXPECT_NE(window.boxes[1].text.find(u"version.  If"), std::u16string::npos);
            EXPECT_EQ(window.boxes[1].buttons, BoxButtons::YesNo);
            EXPECT_EQ(window.boxes[1].icon, BoxIcon::Warning);
            EXPECT_EQ(unit.writes, requestsBefore);
            EXPECT_TRUE(unitIsOpen(unitConnection));
        } else {
            ASSERT_EQ(window.boxes.size(), 1u);
            // Without a warning the OK at the confirmation lets the update run to success, and the
            // No is never used.
            EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
        }
        resetConnection(unitConnection);
        // Resetting the connection must leave the simulated transport with nothing to report.
        EXPECT_EQ(fresh.violationReport(), "");
    }
}

TEST_F(UpdateTest, YesAtTheVersionWarningUpdates) {
    SimUnitConfig config;
    config.escFirmwareVersion = 0x0200;
    SimInterface& unit = openReadyUnit(config);
    runDialogUpdate();
    EXPECT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(unit.simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
}

// One failure scenario with the box text, codes, request count, unit state and paused time it must
// produce.
struct FailureCase {
    const char* name;
    SimFault fault;
    MessageId text;
    std::int32_t result;
    std::uint32_t lastError;  // the primed value unless the fault leaves its own
    // Write attempts made by the update itself, counted after those of identification.
    std::size_t commandsSent;
    bool lockedAfter;
    bool protectedAfter;
    std::uint64_t pausedMs;  // a failed step is followed by no pause of its own
};

SimFault withError(SimFault fault, std::uint32_t errorCode) {
    fault.errorCode = errorCode;
    return fault;
}

TEST_F(UpdateTest, FailureAtEveryStepIsReportedAndNothingMoreIsSent) {
    // The last error the update finds unless a fault leaves its own, set by the failed open below.
    const std::uint32_t primed = simError::notFound;
    const std::uint32_t lastBlock = blocksFor(shippedImageLength());
    // Negative results come from the link: -2 where the write failed or the unit was pulled out,
    // -3 where the reply was lost; erase pauses 20 + 20 + 1000 + 4000 = 5040 ms, the address case
    // 20 ms less than the 5080 before the first block, and block 246 adds 245 × 20 ms.
    const FailureCase cases[] = {
        {"lock not confirmed", SimFault::at(SimFaultKind::wrongEcho, command::setSystemLock), msg::lockFailed, 1627,
         primed, 1, false, true, 0},
        {"lock write fails", withError(SimFault::at(SimFaultKind::writeFails, command::setSystemLock), 31),
         msg::lockFailed, -2, 31, 1, false, true, 0},
        {"unprotect refused", SimFault::errorAt(command::setEscWriteProtection, 0x1234), msg::unprotectFailed, 0x1234,
         primed, 2, true, true, 20},
        {"unprotect not confirmed", SimFault::at(SimFaultKind::wrongEcho, command::setEscWriteProtection),
         msg::unprotectFailed, 1627, primed, 2, true, true, 20},
        {"erase reply lost", withError(SimFault::at(SimFaultKind::readFails, command::eraseEscFirmware), 5),
         msg::eraseFailed, -3, 5, 3, true, false, 20 + 20 + 1000 + 4000},
        {"address refused", SimFault::errorAt(command::setWriteAddress, 0xDEADBEEF), msg::setAddressFailed,
         static_cast<std::int32_t>(0xDEADBEEF), primed, 4, true, false, pausesBeforeFirstBlockMs - 20},
        {"block 1 refused", SimFault::errorAtBlock(1, 0x77), msg::writeBlockFailed, 0x77, primed,
         commandsBeforeFirstBlock + 1, true, false, pausesBeforeFirstBlockMs},
        {"block 246 reply lost", withError(SimFault::atBlock(SimFaultKind::readFails, 246), simError::ioFailed),
         msg::writeBlockFailed, -3, simError::ioFailed, commandsBeforeFirstBlock + 246, true, false,
         pausesBeforeFirstBlockMs + 245 * pauseAfterBlockMs},
        {"unit pulled out at the last block", SimFault::atBlock(SimFaultKind::unplugAtRequest, lastBlock),
         msg::writeBlockFailed, -2, simError::deviceGone, commandsBeforeFirstBlock + lastBlock, true, false,
         pausesBeforeFirstBlockMs + (lastBlock - 1) * pauseAfterBlockMs},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        SimTransport& fresh = stage.sim;
        SimInterface& unit = openReadyUnit(stage);
        ASSERT_TRUE(unitIsOpen(unitConnection));
        // Identification already wrote to the unit, so the update's own requests are counted from
        // here.
        const std::uint32_t identificationWrites = unit.writeAttempts;
        unit.simUnit().addFault(c.fault);
        fresh.open(u"/dev/not-there");  // a known last error before the update
        window.clearRecord();
        std::u16string fieldWhileBoxOpen;
        bool updateEnabledWhileBoxOpen = true;
        // Samples the dialog while the error box is open, to prove it is reset before the box
        // appears and not after.
        window.whileBoxOpen = [&](const RecordedBox& box) {
            if (box.icon != BoxIcon::Error) return;
            fieldWhileBoxOpen = window.text(control::escVersionField);
            updateEnabledWhileBoxOpen = window.isEnabled(control::updateButton);
        };

        const std::uint64_t pausedBefore = clock.totalMs;

        runDialogUpdate();

        // Only the pauses of this run count, so what opening the unit paused is taken off.
        EXPECT_EQ(clock.totalMs - pausedBefore, c.pausedMs);
        ASSERT_EQ(window.boxes.size(), 2u);
        expectFailureBox(window.boxes[1], c.text, errorLine(static_cast<std::uint32_t>(c.result), c.lastError));
        EXPECT_EQ(fieldWhileBoxOpen, u"0.0.0");
        EXPECT_FALSE(updateEnabledWhileBoxOpen);
        expectNoUnitAfterFailure();
        // Nothing more is sent after the failing request: the count ends at the step that failed.
        EXPECT_EQ(unit.writeAttempts - identificationWrites, c.commandsSent);
        // Nothing is restored after a failure.
        EXPECT_EQ(unit.simUnit().systemLocked(), c.lockedAfter);
        EXPECT_EQ(unit.simUnit().escWriteProtected(), c.protectedAfter);
        // The progress window, if any, is gone before the box.
        for (const RecordedProgressWindow& progress : window.progressWindows) {
            EXPECT_TRUE(progress.destroyed);
            // Any progress window is destroyed before the error box is recorded.
            EXPECT_LT(indexOf("destroy " + std::to_string(progress.ref)), indexOf("box ok error"));
        }
        // Cleared so the hook can't fire in a later case whose boxes it was not written for.
        window.whileBoxOpen = nullptr;
    }
}

TEST_F(UpdateTest, FailedStreamLeavesTheBarAtTheLastAcceptedBlock) {
    // The bar holds its initial 0 plus one position per accepted block: failing at block 6 leaves
    // five, 240 of 23552 bytes, shown as 1; failing at 246 leaves 245 blocks, 11760 bytes, 49.9
    // percent, shown as 49.
    const struct {
        std::uint32_t failingBlock;
        int lastPosition;
    } cases[] = {{1, 0}, {6, 1}, {246, 49}, {blocksFor(shippedImageLength()), 99}};
    for (const auto& c : cases) {
        CaseTransport stage(transport, window.calls);
        SimInterface& unit = openReadyUnit(stage);
        unit.simUnit().addFault(SimFault::errorAtBlock(c.failingBlock, 0x10));
        runDialogUpdate();
        ASSERT_EQ(window.progressWindows.size(), 1u);
        const std::vector<int>& positions = window.progressWindows[0].positions;
        EXPECT_EQ(positions.size(), c.failingBlock) << c.failingBlock;
        EXPECT_EQ(positions.back(), c.lastPosition) << c.failingBlock;
        // The simulated unit kept exactly the blocks before the failing one.
        EXPECT_EQ(unit.simUnit().blocksWritten(), c.failingBlock - 1);
    }
}

TEST_F(UpdateTest, EraseFailureIsReportedOnlyAfterTheLongPause) {
    SimInterface& unit = openReadyUnit();
    unit.simUnit().addFault(SimFault::errorAt(command::eraseEscFirmware, 0x42));
    runDialogUpdate();
    // The erase is followed by its two long pauses even when it failed, and the box comes after
    // them.
    const std::size_t erase = indexOf("send 1e");
    EXPECT_EQ(window.calls.at(erase + 1), "pause 1000");
    EXPECT_EQ(window.calls.at(erase + 2), "pause 4000");
    EXPECT_LT(erase + 2, indexOf("box ok error"));
    // No pause at all follows the erase's two, since nothing is sent after a failure.
    EXPECT_EQ(indexOf("pause", erase + 3), window.calls.size());
}

TEST_F(UpdateTest, FailingClosingStepsStillCountAsSuccess) {
    SimInterface& unit = openReadyUnit();
    // Lock and write protection are each requested twice, before the stream and to close it; these
    // faults target the closing requests, and the update still counts as a success.
    unit.simUnit().addFault(SimFault::errorAt(command::setEscWriteProtection, 0x99, 2));
    unit.simUnit().addFault(SimFault::at(SimFaultKind::wrongEcho, command::setSystemLock, 2));
    runDialogUpdate();
    EXPECT_EQ(unit.simUnit().requestCount(command::setEscWriteProtection), 2u);
    EXPECT_EQ(unit.simUnit().requestCount(command::setSystemLock), 2u);
    EXPECT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
    // The record takes the new version even though the closing steps failed.
    EXPECT_EQ(escFirmwareVersion(unitConnection), 0x0200);
    EXPECT_TRUE(unitIsOpen(unitConnection));
}

TEST_F(UpdateTest, GermanErrorLineCarriesTheSameCodes) {
    SimInterface& unit = openReadyUnit();
    SimFault fault = SimFault::at(SimFaultKind::writeFails, command::setSystemLock);
    fault.errorCode = 31;
    unit.simUnit().addFault(fault);
    useLanguage(Language::German);
    runDialogUpdate();
    ASSERT_EQ(window.boxes.size(), 2u);
    // The text is read before English is restored, so the switch back can't change what is
    // checked.
    const std::string text = toUtf8(window.boxes[1].text);
    useLanguage(Language::English);
    ASSERT_NE(text.find("\r\n"), std::string::npos);
    // 0xfffffffe is the result -2 and 0x0000001f the last error 31, the same codes as the English
    // line.
    EXPECT_EQ(text.substr(text.find("\r\n")), "\r\nDas System meldet Fehlercode 0xfffffffe-0x0000001f");
}

TEST_F(UpdateTest, WithoutAUnitOnlyTheFailureIsShown) {
    runDialogUpdate();
    ASSERT_EQ(window.boxes.size(), 1u);
    expectFailureBox(window.boxes[0], msg::updateNoUnit, "");
    expectNoUnitAfterFailure();
    // With no unit nothing reaches the transport, not even a confirmation.
    EXPECT_TRUE(sim.log.empty());
}

TEST_F(UpdateTest, RemovalDuringTheConfirmationEndsAtTheFirstStepWithoutErrorLine) {
    SimInterface& unit = openReadyUnit();
    const std::uint32_t writesBefore = unit.writeAttempts;
    window.whileBoxOpen = [&](const RecordedBox& box) {
        // Acts only under the confirmation box, the one with OK and Cancel, not under the failure
        // box that follows.
        if (box.buttons != BoxButtons::OkCancel) return;
        sim.unplug(unitPath);
        remove();
    };
    runDialogUpdate();
    ASSERT_EQ(window.boxes.size(), 2u);
    expectFailureBox(window.boxes[1], msg::lockFailed, "");
    expectNoUnitAfterFailure();
    // The update sends no request once it finds the unit gone.
    EXPECT_EQ(unit.writeAttempts, writesBefore);
}

TEST_F(UpdateTest, AnInterruptedUpdateIsRecoveredByTheNextOne) {
    SimInterface& unit = openReadyUnit();
    // A failure halfway through the stream leaves the unit without working firmware.
    unit.simUnit().addFault(SimFault::errorAtBlock(246, 0x31));
    runDialogUpdate();
    ASSERT_EQ(window.text(control::hintBox), message(msg::updateFailedHint));

    // The user plugs the unit in again: the ESC now holds no firmware.
    sim.unplug(unitPath);
    remove();
    sim.plug(unitPath);
    arrive();
    ASSERT_TRUE(unitIsOpen(unitConnection));
    // The erased unit reports 0xFFFF, which the dialog shows as dashes with the update button
    // enabled.
    EXPECT_EQ(escFirmwareVersion(unitConnection), 0xFFFF);
    EXPECT_EQ(window.text(control::escVersionField), u"----------");
    EXPECT_TRUE(window.isEnabled(control::updateButton));

    window.clearRecord();
    runDialogUpdate();
    EXPECT_EQ(window.boxes.size(), 1u);  // no version warning
    EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
    EXPECT_EQ(unit.simUnit().writtenImage(), shippedImage());
    // The version field shows the new version after the recovery update.
    EXPECT_EQ(window.text(control::escVersionField), u"2.0");
}

}  // namespace
