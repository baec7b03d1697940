// miralo60-flash itself, run as a user runs it, against a hidraw node served through FUSE with
// the simulated unit behind it (--device): the real hidraw backend, the real pauses (about 15 s
// for an update), the real terminal and signals, and the history in a state folder of the test's.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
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
#include "tests/terminal/support/scratch_folder.h"
#include "update/history/history_file.h"
#include "update/history/history_line.h"

namespace {

// Copies the firmware image resource into a vector so that it can be compared with what the
// simulated unit had written into it.
std::vector<std::uint8_t> shippedImage() {
    const ResourceBytes image = firmwareImageResource();
    return std::vector<std::uint8_t>(image.data, image.data + image.length);
}

// Steps one character past each match, so overlapping matches are counted too.
std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// Each test gets its own state folder for the history, a FUSE hidraw node with unit_ behind it,
// and, if the node could not be mounted, the reason it gives for skipping.
class FlashProgramRun : public ::testing::Test {
protected:
    // Serves a TUNE-CUBE at a node; false (and the test skipped) where FUSE cannot be mounted.
    bool serveUnit() { return serve({unitReportDescriptor, {unitVendorId, tuneCubeProductId}, &unit_, 0}); }
    // Replaces any node served before; a test that calls this once per case gets a fresh node each
    // time, and the previous one is destroyed.
    bool serve(FuseNodeConfig config) {
        node_ = std::make_unique<FuseHidrawNode>(std::move(config));
        std::string whyNot;
        if (node_->start(whyNot)) return true;
        skipReason_ = whyNot;
        return false;
    }

    // Takes the byte at index 1 of each report that was written to the node as its command code;
    // at() throws on a report shorter than two bytes.
    std::vector<std::uint8_t> commandsReceived() const {
        std::vector<std::uint8_t> codes;
        for (const auto& report : node_->writtenReports()) codes.push_back(report.at(1));
        return codes;
    }
    std::size_t blocksReceived() const {
        std::size_t blocks = 0;
        // The bool comparison adds 1 for each data block and 0 for any other command.
        for (std::uint8_t code : commandsReceived()) blocks += code == command::writeDataBlock;
        return blocks;
    }

    // The programs run here keep their history in here.
    ScopedStateHome stateHome_;
    // unit_ is declared before node_, so it is built first and destroyed last; the node holds a
    // pointer to it for as long as it is served.
    SimulatedUnit unit_;
    std::unique_ptr<FuseHidrawNode> node_;
    std::string skipReason_;
};

// GTEST_SKIP returns from the function it stands in, so these macros work only in a test body;
// inside the loop of cases, one skip ends the whole test.
#define SERVE_UNIT_OR_SKIP() \
    if (!serveUnit()) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_
#define SERVE_OR_SKIP(config) \
    if (!serve(config)) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_

// Types "y" at the question, then sends SIGINT, SIGTERM and SIGHUP once the unit has received 100,
// 200 and 300 blocks. The update must still end with status 0 and the full image, and the warning
// not to interrupt it is printed only once.
TEST_F(FlashProgramRun, OnATerminalTheUpdateGoesOnThroughSignals) {
    SERVE_UNIT_OR_SKIP();
    ProgramRun program(ProgramRun::Mode::terminal, {"--device", node_->path(), "--lang", "en"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil("Start the update? [y/N] "));
    program.type("y\n");
    // A signal of each kind while blocks are going out.
    const std::pair<std::size_t, int> signalsAt[] = {{100, SIGINT}, {200, SIGTERM}, {300, SIGHUP}};
    for (const auto& [block, signalNumber] : signalsAt) {
        // Reads the program's output for as long as the unit has had fewer blocks than the mark,
        // so that each signal arrives mid-update.
        ASSERT_TRUE(program.readWhile([&] { return blocksReceived() < block; }));
        program.signal(signalNumber);
    }
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 0) << end.out;
    EXPECT_EQ(unit_.writtenImage(), shippedImage());
    // gtest streams the message only when the check fails, so front() is called only when there is
    // a violation.
    EXPECT_TRUE(unit_.violations.empty()) << unit_.violations.front();
    EXPECT_EQ(occurrences(end.out, "The update must not be interrupted. It will finish in about "), 1u) << end.out;
    // On a terminal the bar is redrawn with carriage returns, each line is cleared with ESC [K,
    // and lines end in \r\n.
    EXPECT_NE(end.out.find("\r[##############################] 100 %  491/491 blocks  0:00 left\x1b[K\r\n"),
              std::string::npos)
        << end.out;
    EXPECT_NE(end.out.find("The update of the ESC was successful!\r\n"), std::string::npos) << end.out;
    EXPECT_NE(
        end.out.find(" esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 port=- serial=- removed=no\r\n"),
        std::string::npos)
        << end.out;
}

// Through pipes the run needs --yes. Progress comes as plain lines, one every ten percent from 0
// to 100, which makes 11 lines ending in " blocks".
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
    EXPECT_NE(end.out.find(" esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 port=- serial=- removed=no\n"),
              std::string::npos)
        << end.out;

    // The history keeps the update, and --history shows it as it stands.
    const std::vector<std::string> kept = readHistoryLines(stateHome_.historyFile(), 20);
    ASSERT_EQ(kept.size(), 1u);
    auto fields = historyFields(kept[0]);
    EXPECT_EQ(fields["program"], "miralo60-flash");
    EXPECT_EQ(fields["result"], "ok");
    EXPECT_EQ(fields["blocks"], "491/491");
    ProgramRun history(ProgramRun::Mode::pipes, {"--history"});
    ASSERT_TRUE(history.started());
    const ProgramEnd listed = history.finish();
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, kept[0] + "\n");
    EXPECT_EQ(listed.err, "");
}

// A named node where no unit is to be had: one line naming it and what is there instead.
TEST_F(FlashProgramRun, ANamedNodeThatIsNoUsableUnitIsToldInOneLine) {
    // The ids and the open error are handed to the FUSE node: a mouse's ids give status 3, while a
    // unit's ids with EACCES on open give status 7 and the permission hint.
    const struct {
        const char* name;
        HidAttributes ids;
        int openError;
        int status;
        std::string line;  // after the node's path
    } cases[] = {
        {"a mouse", {0x046D, 0xC077}, 0, 3, " is not a programming unit (046D:C077).\n"},
        {"a unit closed to this user",
         {unitVendorId, tuneCubeProductId},
         EACCES,
         7,
         " (Permission denied). The udev rule gives the programming unit to the group plugdev: sudo adduser $USER "
         "plugdev, then log in again.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, c.ids, &unit_, c.openError}));
        ProgramRun program(ProgramRun::Mode::pipes, {"--device", node_->path(), "--yes", "--lang", "en"});
        ASSERT_TRUE(program.started());
        const ProgramEnd end = program.finish();
        EXPECT_EQ(end.status, c.status) << end.err;
        // In the permission case the path sits in the middle of the line, so the expected text is
        // built from a prefix, the path and the ending.
        const std::string before = c.openError == 0 ? "" : "This user may not open ";
        EXPECT_EQ(end.err, before + node_->path() + c.line);
        EXPECT_EQ(end.out, "");
        EXPECT_TRUE(node_->writtenReports().empty());
    }
}

TEST_F(FlashProgramRun, CtrlCAtTheQuestionSendsNothing) {
    SERVE_UNIT_OR_SKIP();
    ProgramRun program(ProgramRun::Mode::terminal, {"--device", node_->path(), "--lang", "en"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil("Start the update? [y/N] "));
    program.signal(SIGINT);
    const ProgramEnd end = program.finish();

    // Status 128 plus the signal number, as shells report a run ended by a signal; only the three
    // identification commands went out before the question was asked.
    EXPECT_EQ(end.status, 128 + SIGINT) << end.out;
    EXPECT_NE(end.out.find("Cancelled. Nothing was sent.\r\n"), std::string::npos) << end.out;
    EXPECT_EQ(commandsReceived(),
              (std::vector<std::uint8_t>{command::queryIdentity, command::readEscInfo, command::readEscType}));
}

// Another program holds the unit through its own open file of the node: nothing is sent, the
// node is named and the status is 10; with --wait the program goes on once it is let go.
TEST_F(FlashProgramRun, AUnitThatAnotherProgramHoldsIsLeftAloneUntilItIsLetGo) {
    // The claim keeps the node open from another program. A first run without --wait must end with
    // status 10 after one line; a second run with --wait must send nothing until the claim is
    // released, then update.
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
    // Waits for the in-use line and the waiting line together, so that nothing sent is checked
    // only after the program has begun waiting.
    ASSERT_TRUE(program.readUntil(inUse + "\r\nWaiting until the other program lets go of it. Ctrl-C ends.\r\n"));
    EXPECT_TRUE(commandsReceived().empty()) << "something was sent while another program held the unit";
    otherProgram.release();
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 0) << end.out;
    EXPECT_EQ(unit_.writtenImage(), shippedImage());
    EXPECT_TRUE(unit_.violations.empty()) << unit_.violations.front();
    // The in-use line must not be repeated while the program waits.
    EXPECT_EQ(occurrences(end.out, inUse), 1u) << end.out;
    EXPECT_NE(
        end.out.find(" esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 port=- serial=- removed=no\r\n"),
        std::string::npos)
        << end.out;
}

// Needs no node: the argument is rejected before any device is looked at.
TEST(FlashProgramArguments, AWrongArgumentGivesTheUsageAndStatus2) {
    ProgramRun program(ProgramRun::Mode::pipes, {"--lang", "fr"});
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();
    EXPECT_EQ(end.status, 2);
    EXPECT_EQ(end.out, "");
    EXPECT_NE(end.err.find("Usage: miralo60-flash"), std::string::npos) << end.err;
}

// A path that is missing ends with status 3 and one line, with no FUSE node involved.
TEST(FlashProgramArguments, ANodeThatDoesNotExistIsNoUnit) {
    ProgramRun program(ProgramRun::Mode::pipes, {"--device", "/nonexistent/hidraw7", "--lang", "en"});
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.err, "/nonexistent/hidraw7 does not exist.\n");
    EXPECT_EQ(end.out, "");
}

TEST(FlashProgramArguments, VersionNamesTheProgramThenTheCarriedFirmware) {
    ProgramRun program(ProgramRun::Mode::pipes, {"--version"});
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();
    EXPECT_EQ(end.status, 0);
    // Unlike the parsing test, the version is written out here as it is expected from the built
    // program.
    EXPECT_EQ(end.out,
              std::string("miralo60-flash 2.0\nfirmware 2.0, SHA-256 ") + MIRALO_RECORDED_FIRMWARE_SHA256 + "\n");
    EXPECT_EQ(end.err, "");
}

TEST(FlashProgramArguments, HistoryWithoutLinesSaysSoAndEndsWith0) {
    // A state folder of its own, so the history is empty and the message names that folder's
    // history file; the run still ends with 0 and writes nothing to standard output.
    const ScopedStateHome stateHome;
    ProgramRun program(ProgramRun::Mode::pipes, {"--history", "3"});
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err, "No update has been recorded in " + stateHome.historyFile().string() + " yet.\n");
}

}  // namespace
