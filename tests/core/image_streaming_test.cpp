// Streaming images of every shape, the progress window's placement and the foreground.
#include "update/image_streaming.h"

#include <gtest/gtest.h>

#include <numeric>

#include "link/commands.h"
#include "tests/core/support/core_fixture.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_progress.h"
#include "ui/dialog/dialog_update.h"
#include "update/firmware_image.h"
#include "update/firmware_image_override.h"

namespace {

// Bytes run 1, 2, 3 and so on, wrapping after 255 as uint8_t does, so a block that is sent twice,
// skipped or put in the wrong place shows up as a mismatch in the written image.
std::vector<std::uint8_t> countingBytes(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(1));
    return bytes;
}

// image_ is a member so that the address handed to overrideFirmwareImage stays valid through each
// update that reads it.
class StreamingTest : public CoreTest {
protected:
    // Runs the whole update with `bytes` in place of the shipped image.
    SimInterface& updateWith(const std::vector<std::uint8_t>& bytes) {
        SimInterface& unit = openReadyUnit();
        image_ = FirmwareImage{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        overrideFirmwareImage(&image_);
        runDialogUpdate();
        return unit;
    }

    FirmwareImage image_{};
};

// Blocks hold at most 48 bytes and the last one carries the remainder. So 100 bytes go as 48, 48
// and 4, and 96 bytes go as exactly two blocks with no empty third. Each progress position is
// bytes sent times 100 over the length: 48 of 100 is 48, and 48 of 96 is 50.
TEST_F(StreamingTest, ImagesOfEveryShapeArriveWholeWithoutAnEmptyBlock) {
    const struct {
        std::size_t length;
        std::vector<std::uint8_t> blockLengths;
        std::vector<int> positions;
    } cases[] = {
        {4, {4}, {0, 100}},
        {44, {44}, {0, 100}},
        {48, {48}, {0, 100}},
        {96, {48, 48}, {0, 50, 100}},
        {100, {48, 48, 4}, {0, 48, 96, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Each case gets its own stage, read below as fresh, so the recorded requests and the
        // violation report hold only this case's traffic.
        CaseTransport stage(transport, window.calls);
        SimTransport& fresh = stage.sim;
        SimInterface& unit = openReadyUnit(stage);
        const std::vector<std::uint8_t> bytes = countingBytes(c.length);
        image_ = FirmwareImage{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        overrideFirmwareImage(&image_);
        window.clearRecord();
        runDialogUpdate();

        std::vector<std::uint8_t> lengths;
        for (const SimReportRecord& request : fresh.requests()) {
            // In each recorded request, byte 1 is the command and, for a data block, byte 2 is
            // that block's length.
            if (request.bytes[1] == command::writeDataBlock) lengths.push_back(request.bytes[2]);
        }
        EXPECT_EQ(lengths, c.blockLengths);
        EXPECT_EQ(unit.simUnit().writtenImage(), bytes);
        ASSERT_EQ(window.progressWindows.size(), 1u);
        EXPECT_EQ(window.progressWindows[0].positions, c.positions);
        EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
        // The connection is reset so the next case opens its unit on a new stage from a closed
        // state.
        resetConnection(unitConnection);
        EXPECT_EQ(fresh.violationReport(), "");
    }
}

// Lengths 0, 5 and 6 are not multiples of four, unlike every length streamed above, and a null
// pointer holds no bytes. Each of these must stop the update before any write reaches the unit and
// before a progress window is made.
TEST_F(StreamingTest, DamagedImageEndsBeforeAnyCommand) {
    static const std::uint8_t sixBytes[6] = {1, 2, 3, 4, 5, 6};
    const struct {
        const char* name;
        FirmwareImage image;
    } cases[] = {
        {"empty", {sixBytes, 0}},
        {"six bytes", {sixBytes, 6}},
        {"a ragged tail", {sixBytes, 5}},
        {"missing", {nullptr, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        SimInterface& unit = openReadyUnit(stage);
        // The write count is taken after opening, so writes made by the opening itself are not
        // counted against the update.
        const std::uint32_t writesBefore = unit.writeAttempts;
        image_ = c.image;
        overrideFirmwareImage(&image_);
        window.clearRecord();
        runDialogUpdate();
        EXPECT_EQ(unit.writeAttempts, writesBefore);
        ASSERT_EQ(window.boxes.size(), 2u);
        EXPECT_EQ(window.boxes[1].caption, message(msg::updateFailedCaption));
        EXPECT_EQ(window.boxes[1].text, message(msg::imageDamaged));
        EXPECT_EQ(window.boxes[1].icon, BoxIcon::Error);
        EXPECT_FALSE(unitIsOpen(unitConnection));
        EXPECT_EQ(window.text(control::hintBox), message(msg::updateFailedHint));
        EXPECT_FALSE(window.isEnabled(control::updateButton));
        EXPECT_TRUE(window.progressWindows.empty());
    }
}

TEST(FirmwareImage, ShippedImageIsUsable) {
    const FirmwareImage image = loadFirmwareImage();
    // 23552 bytes are 490 full blocks of 48 plus a last block of 32.
    EXPECT_EQ(image.length, 23552u);
    EXPECT_TRUE(firmwareImageUsable(image));
}

// The 400 by 50 window goes at left + (width - 400) / 2 and top + (height - 50) / 2 with integer
// division. So 100 + 200 / 2 = 200 and 100 + 350 / 2 = 275; a 601 by 401 dialog truncates to 100
// and 175; and 10 + 251 / 2 = 135.
TEST_F(StreamingTest, ProgressWindowIsCentredOnTheDialog) {
    const struct {
        ScreenRect dialog;
        std::int32_t x;
        std::int32_t y;
    } cases[] = {
        {{100, 100, 700, 500}, 200, 275},
        {{0, 0, 601, 401}, 100, 175},
        {{-500, 10, -100, 311}, -500, 135},
    };
    const std::vector<std::uint8_t> bytes = countingBytes(48);
    image_ = FirmwareImage{bytes.data(), 48};
    for (const auto& c : cases) {
        window.clearRecord();
        window.dialogRect = c.dialog;
        std::uint32_t lastError = 0;
        DialogProgress progress;
        // No unit is open here, so streaming fails with resultNoUnit, yet the window is still made
        // first and destroyed on that failure.
        EXPECT_EQ(streamImage(image_, progress, lastError), resultNoUnit);
        ASSERT_EQ(window.progressWindows.size(), 1u);
        EXPECT_EQ(window.progressWindows[0].x, c.x);
        EXPECT_EQ(window.progressWindows[0].y, c.y);
        EXPECT_EQ(window.progressWindows[0].width, 400);
        EXPECT_EQ(window.progressWindows[0].height, 50);
        EXPECT_TRUE(window.progressWindows[0].destroyed);
    }
}

// The foreground is asked after each block until it first names the dialog (1) or the progress
// window (10). Then both are raised and shown once, and the asking stops. An answer of 0 or
// another program's reference keeps the asking going.
TEST_F(StreamingTest, WindowsAreRaisedOnceWhenOursFirstHasTheForeground) {
    const std::vector<std::uint8_t> bytes = countingBytes(5 * 48);
    const struct {
        const char* name;
        std::vector<WindowRef> foreground;  // answers at the end of blocks 1, 2, ...
        std::size_t raisedAfterBlock;       // 0: never
    } cases[] = {
        {"ours from the start", {RecordingWindow::dialogRef}, 1},
        {"another program first", {RecordingWindow::otherAppRef, RecordingWindow::otherAppRef, 0, 10}, 4},
        {"progress window comes forward", {RecordingWindow::otherAppRef, 10}, 2},
        {"never ours", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        openReadyUnit(stage);
        image_ = FirmwareImage{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        overrideFirmwareImage(&image_);
        window.clearRecord();
        window.progressWindows.clear();
        window.foregroundAnswers.assign(c.foreground.begin(), c.foreground.end());
        // Answers beyond the listed ones fall back to this value, so in the "never ours" case all
        // five blocks ask and hear another program.
        window.foreground = RecordingWindow::otherAppRef;
        runDialogUpdate();
        ASSERT_EQ(window.progressWindows.size(), 1u);
        ASSERT_EQ(window.progressWindows[0].ref, 10u);

        // Placement raise at the start: dialog, then progress window.
        const std::size_t created =
            std::find_if(window.calls.begin(), window.calls.end(),
                         [](const std::string& call) { return call.rfind("create-progress", 0) == 0; }) -
            window.calls.begin();
        // Right after creation come position 0, then the raise of the dialog, then the raise of
        // the progress window.
        ASSERT_LT(created + 3, window.calls.size());
        EXPECT_EQ(window.calls[created + 1], "progress 10 0");
        EXPECT_EQ(window.calls[created + 2], "raise 1");
        EXPECT_EQ(window.calls[created + 3], "raise 10");

        // What follows each block, up to its pause.
        std::vector<std::vector<std::string>> afterBlock;
        // Each "send 1b" starts one block's group of calls; pauses are dropped, and the walk stops
        // at the progress window's destruction.
        for (std::size_t i = created + 4; i < window.calls.size() && window.calls[i] != "destroy 10"; ++i) {
            if (window.calls[i] == "send 1b") {
                afterBlock.emplace_back();
            } else if (!afterBlock.empty() && window.calls[i].rfind("pause", 0) != 0) {
                afterBlock.back().push_back(window.calls[i]);
            }
        }
        ASSERT_EQ(afterBlock.size(), 5u);
        // If the windows are never raised, all five blocks ask; otherwise the blocks up to and
        // including the raising one ask.
        const std::size_t asked = c.raisedAfterBlock == 0 ? 5 : c.raisedAfterBlock;
        for (std::size_t block = 1; block <= 5; ++block) {
            // Five equal blocks move the bar by 20 each, since 48 of 240 bytes is 20.
            std::vector<std::string> expected = {"progress 10 " + std::to_string(block * 20)};
            if (block <= asked) {
                const WindowRef answer = block <= c.foreground.size() ? c.foreground[block - 1] : window.foreground;
                expected.push_back("foreground " + std::to_string(answer));
            }
            if (block == c.raisedAfterBlock) {
                for (const char* call : {"raise 1", "raise 10", "show 1", "show 10"}) expected.push_back(call);
            }
            EXPECT_EQ(afterBlock[block - 1], expected) << "block " << block;
        }
        resetConnection(unitConnection);
    }
}

TEST_F(StreamingTest, WithoutAProgressWindowTheBlocksGoAllTheSame) {
    // A failed window creation only drops the window's own calls; every block is still written and
    // the update still reports success.
    window.progressCreationFails = true;
    const std::vector<std::uint8_t> bytes = countingBytes(96);
    SimInterface& unit = updateWith(bytes);
    EXPECT_EQ(unit.simUnit().writtenImage(), bytes);
    EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
    EXPECT_TRUE(window.callsStartingWith("progress").empty());
    EXPECT_TRUE(window.callsStartingWith("destroy").empty());
}

TEST_F(StreamingTest, NothingIsSentAfterAFailedBlockAndItsLastErrorIsReturned) {
    const std::vector<std::uint8_t> bytes = countingBytes(5 * 48);
    // Lock, write protection, erase and address are set up here directly so that streamImage can
    // run on its own. The fault makes the third block's read fail with error 1234.
    SimInterface& unit = openReadyUnit();
    ASSERT_EQ(setSystemLock(unitConnection, 1), resultOk);
    ASSERT_EQ(setEscWriteProtection(unitConnection, 0), resultOk);
    ASSERT_EQ(eraseEscFirmware(unitConnection), resultOk);
    ASSERT_EQ(setWriteAddress(unitConnection), resultOk);
    SimFault fault = SimFault::atBlock(SimFaultKind::readFails, 3);
    fault.errorCode = 1234;
    unit.simUnit().addFault(fault);
    image_ = FirmwareImage{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    std::uint32_t lastError = 0;
    DialogProgress progress;
    EXPECT_EQ(streamImage(image_, progress, lastError), resultReadFailed);
    EXPECT_EQ(lastError, 1234u);
    // There are three write requests and no fourth: the third block was sent, then its read
    // failed. The bar shows 0, 20 and 40 but never the 60 for the third block, and destroying the
    // window is the very last call.
    EXPECT_EQ(unit.simUnit().requestCount(command::writeDataBlock), 3u);
    ASSERT_EQ(window.progressWindows.size(), 1u);
    EXPECT_EQ(window.progressWindows[0].positions, (std::vector<int>{0, 20, 40}));
    EXPECT_TRUE(window.progressWindows[0].destroyed);
    EXPECT_EQ(window.calls.back(), "destroy 10");
}

}  // namespace
