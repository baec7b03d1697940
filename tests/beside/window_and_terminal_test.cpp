// No two of our programs on one unit make each other's update fail or send a request into the
// other's conversation, in either order: the window holding a ready unit leaves the flasher
// and the probe nothing to say to it, and a window started while the flasher streams waits
// until the flasher is done, then reads the versions anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/device_table.h"
#include "link/hidraw/hidraw_transport.h"
#include "sim/simulated_unit.h"
#include "tests/core/support/core_fixture.h"
#include "tests/hidraw/fuse_hidraw_node.h"
#include "tests/terminal/support/program_run.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"
#include "ui/dialog/main_dialog.h"

namespace {

class BesideTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        node_ = std::make_unique<FuseHidrawNode>(
            FuseNodeConfig{unitReportDescriptor, {unitVendorId, tuneCubeProductId}, &unit_, 0});
        std::string whyNot;
        if (!node_->start(whyNot)) {
            skipReason_ = whyNot;
            return;
        }
        // The window's own backend over the node alone, as udev would list it.
        backend_ = std::make_unique<HidrawTransport>(
            replyTimeoutMs, std::vector<HidrawExtraNode>{{node_->path16(), {unitVendorId, tuneCubeProductId}}},
            HidrawListing::extraOnly);
        useHidTransport(backend_.get());
    }
    void TearDown() override {
        forgetHeldUnit();
        resetConnection(unitConnection);
        useHidTransport(nullptr);
        node_.reset();
        CoreTest::TearDown();
    }

    std::size_t identityRequests() const { return requestsWith(command::queryIdentity); }
    std::size_t requestsWith(std::uint8_t code) const {
        std::size_t count = 0;
        for (const auto& report : node_->writtenReports()) count += report.size() > 1 && report[1] == code ? 1 : 0;
        return count;
    }

    SimulatedUnit unit_;
    std::unique_ptr<FuseHidrawNode> node_;
    std::unique_ptr<HidrawTransport> backend_;
    std::string skipReason_;
};

#define SKIP_WITHOUT_FUSE() \
    if (!skipReason_.empty()) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_

TEST_F(BesideTest, TheFlasherAndTheProbeLeaveTheWindowsUnitAloneAndItsUpdateSucceeds) {
    SKIP_WITHOUT_FUSE();
    evaluateConnectionState(true);
    ASSERT_EQ(window.text(control::hintBox), message(msg::ready));
    const std::size_t requestsBefore = node_->writtenReports().size();

    ProgramRun flasher(ProgramRun::Mode::pipes, {"--device", node_->path(), "--yes"});
    const ProgramEnd flashed = flasher.finish();
    EXPECT_EQ(flashed.status, 10) << flashed.err;
    EXPECT_NE(flashed.err.find("in use by another program"), std::string::npos) << flashed.err;
    EXPECT_EQ(flashed.out, "");

    EXPECT_EQ(std::system(MIRALO_PROBE_PROGRAM " --report >/dev/null"), 0);
    EXPECT_EQ(node_->writtenReports().size(), requestsBefore) << "nothing went to the unit the window holds";

    // The window's own conversation goes on as if nobody had come by.
    clock.onPause = nullptr;
    const UpdateOutcome outcome = runDialogUpdate();
    EXPECT_EQ(outcome.result, UpdateResult::succeeded);
    EXPECT_EQ(window.text(control::hintBox), message(msg::updateSucceeded));
    EXPECT_EQ(unit_.blocksWritten(), outcome.blocksTotal);
}

TEST_F(BesideTest, AWindowStartedWhileTheFlasherStreamsWaitsAndThenReadsTheUnitAnew) {
    SKIP_WITHOUT_FUSE();
    // On a terminal, where everything it says arrives in one stream.
    ProgramRun flasher(ProgramRun::Mode::terminal, {"--device", node_->path(), "--yes"});
    ASSERT_TRUE(flasher.readUntil("Firmware update in progress"));
    const std::size_t identitiesBefore = identityRequests();

    evaluateConnectionState(true);
    EXPECT_EQ(window.text(control::hintBox), message(msg::unitInUse));
    EXPECT_FALSE(window.isEnabled(control::updateButton));
    retryHeldUnit();  // a tick of the window's timer while the flasher still streams
    EXPECT_EQ(window.text(control::hintBox), message(msg::unitInUse));
    EXPECT_EQ(identityRequests(), identitiesBefore) << "the window sent nothing into the flasher's conversation";

    const ProgramEnd flashed = flasher.finish();
    EXPECT_EQ(flashed.status, 0) << flashed.err;
    EXPECT_NE(flashed.out.find("result=ok"), std::string::npos) << flashed.out;

    // The next tick finds the unit free and identifies it anew: the ESC's version is what the
    // unit says now (the simulated ESC tells none after its flash was rewritten), not the 1.5
    // it had before the flasher came.
    ASSERT_EQ(unit_.blocksWritten(), 491u);
    retryHeldUnit();
    EXPECT_EQ(window.text(control::hintBox), message(msg::ready));
    EXPECT_EQ(window.text(control::escVersionField), u"----------");
    EXPECT_EQ(window.claimRetryIntervalMs, 0u);
}

}  // namespace
