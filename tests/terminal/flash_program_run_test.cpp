// miralo60-flash itself, run as a user runs it, against a hidraw node served through FUSE with
// the simulated unit behind it (--device): the real hidraw backend, the real pauses (about 15 s
// for an update), the real terminal and signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/device_table.h"
#include "resources/resource_data.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/fuse_hidraw_node.h"
#include "tests/hidraw/other_program_claim.h"
#include "tests/terminal/support/program_run.h"

namespace {

std::vector<std::uint8_t> shippedImage() {
    const ResourceBytes image = firmwareImageResource();
    return std::vector<std::uint8_t>(image.data, image.data + image.length);
}

std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

class FlashProgramRun : public ::testing::Test {
protected:
    // Serves a TUNE-CUBE at a node; false (and the test skipped) where FUSE cannot be mounted.
    bool serveUnit() {
        node_ = std::make_unique<FuseHidrawNode>(
            FuseNodeConfig{unitReportDescriptor, {unitVendorId, tuneCubeProductId}, &unit_, 0});
        std::string whyNot;
        if (node_->start(whyNot)) return true;
        skipReason_ = whyNot;
        return false;
    }

    std::vector<std::uint8_t> commandsReceived() const {
        std::vector<std::uint8_t> codes;
        for (const auto& report : node_->writtenReports()) codes.push_back(report.at(1));
        return codes;
    }
    std::size_t blocksReceived() const {
        std::size_t blocks = 0;
        for (std::uint8_t code : commandsReceived()) blocks += code == command::writeDataBlock;
        return blocks;
    }

    SimulatedUnit unit_;
    std::unique_ptr<FuseHidrawNode> node_;
    std::string skipReason_;
};

#define SERVE_UNIT_OR_SKIP() \
    if (!serveUnit()) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_

TEST_F(FlashProgramRun, OnATerminalTheUpdateGoesOnThroughSignals) {
    SERVE_UNIT_OR_SKIP();
    ProgramRun program(ProgramRun::Mode::terminal, {"--device", node_->path(), "--lang", "en"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil("Start the update? [y/N] "));
    program.type("y\n");
    // A signal of each kind while blocks are going out.
    const std::pair<std::size_t, int> signalsAt[] = {{100, SIGINT}, {200, SIGTERM}, {300, SIGHUP}};
    for (const auto& [block, signalNumber] : signalsAt) {
        ASSERT_TRUE(program.readWhile([&] { return blocksReceived() < block; }));
        program.signal(signalNumber);
    }
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 0) << end.out;
    EXPECT_EQ(unit_.writtenImage(), shippedImage());
    EXPECT_TRUE(unit_.violations.empty()) << unit_.violations.front();
    EXPECT_EQ(occurrences(end.out, "The update must not be interrupted. It will finish in about "), 1u) << end.out;
    EXPECT_NE(end.out.find("\r[##############################] 100 %  491/491 blocks  0:00 left\x1b[K\r\n"),
              std::string::npos)
        << end.out;
    EXPECT_NE(end.out.find("The update of the ESC was successful!\r\n"), std::string::npos) << end.out;
    EXPECT_NE(end.out.find(" esc-before=1.5 esc-after=2.0 result=ok\r\n"), std::string::npos) << end.out;
}

TEST_F(FlashProgramRun, WithoutATerminalItNeedsYesAndLogsEveryTenth) {
    SERVE_UNIT_OR_SKIP();
    ProgramRun program(ProgramRun::Mode::pipes, {"--device=" + node_->path(), "--yes", "--lang=en"});
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(unit_.writtenImage(), shippedImage());
    EXPECT_EQ(occurrences(end.err, " blocks\n"), 11u) << end.err;
    EXPECT_EQ(end.err.find('\r'), std::string::npos) << "no bar drawn over where there is no terminal";
    EXPECT_NE(end.err.find("\nThe update of the ESC was successful!\n"), std::string::npos) << end.err;
    // The output is the record alone.
    EXPECT_EQ(occurrences(end.out, "\n"), 1u) << end.out;
    EXPECT_NE(end.out.find(" esc-before=1.5 esc-after=2.0 result=ok\n"), std::string::npos) << end.out;
}

TEST_F(FlashProgramRun, CtrlCAtTheQuestionSendsNothing) {
    SERVE_UNIT_OR_SKIP();
    ProgramRun program(ProgramRun::Mode::terminal, {"--device", node_->path(), "--lang", "en"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil("Start the update? [y/N] "));
    program.signal(SIGINT);
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 128 + SIGINT) << end.out;
    EXPECT_NE(end.out.find("Cancelled. Nothing was sent.\r\n"), std::string::npos) << end.out;
    EXPECT_EQ(commandsReceived(),
              (std::vector<std::uint8_t>{command::queryIdentity, command::readEscInfo, command::readEscType}));
}

// Another program holds the unit through its own open file of the node: nothing is sent, the
// node is named and the status is 10; with --wait the program goes on once it is let go.
TEST_F(FlashProgramRun, AUnitThatAnotherProgramHoldsIsLeftAloneUntilItIsLetGo) {
    SERVE_UNIT_OR_SKIP();
    OtherProgramClaim otherProgram(node_->path());
    ASSERT_TRUE(otherProgram.holds());
    const std::string inUse =
        "The programming unit at " + node_->path() + " is in use by another program. Nothing was sent to it.";
    {
        ProgramRun program(ProgramRun::Mode::pipes, {"--device", node_->path(), "--yes", "--lang", "en"});
        ASSERT_TRUE(program.started());
        const ProgramEnd end = program.finish();
        EXPECT_EQ(end.status, 10) << end.err;
        EXPECT_EQ(end.err, inUse + "\n");
        EXPECT_EQ(end.out, "");
    }
    ProgramRun program(ProgramRun::Mode::terminal, {"--device", node_->path(), "--yes", "--wait", "--lang", "en"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil(inUse + "\r\nWaiting until the other program lets go of it. Ctrl-C ends.\r\n"));
    EXPECT_TRUE(commandsReceived().empty()) << "something was sent while another program held the unit";
    otherProgram.release();
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 0) << end.out;
    EXPECT_EQ(unit_.writtenImage(), shippedImage());
    EXPECT_TRUE(unit_.violations.empty()) << unit_.violations.front();
    EXPECT_EQ(occurrences(end.out, inUse), 1u) << end.out;
    EXPECT_NE(end.out.find(" esc-before=1.5 esc-after=2.0 result=ok\r\n"), std::string::npos) << end.out;
}

TEST(FlashProgramArguments, AWrongArgumentGivesTheUsageAndStatus2) {
    ProgramRun program(ProgramRun::Mode::pipes, {"--lang", "fr"});
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();
    EXPECT_EQ(end.status, 2);
    EXPECT_EQ(end.out, "");
    EXPECT_NE(end.err.find("Usage: miralo60-flash"), std::string::npos) << end.err;
}

TEST(FlashProgramArguments, ANodeWithoutAUnitIsNoUnit) {
    ProgramRun program(ProgramRun::Mode::pipes, {"--device", "/nonexistent/hidraw7", "--lang", "en"});
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.err.rfind("No programming unit was found on the USB Port.", 0), 0u) << end.err;
    EXPECT_EQ(end.out, "");
}

}  // namespace
