// A whole update from the terminal against the simulated unit: the image in the flash, the same
// steps and pauses as the window, the failure of each step with its text, error line and exit
// status, and the questions: refused without a terminal, and the rule for firmware 2.0 or newer.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "link/commands.h"
#include "tests/core/support/update_figures.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/terminal_texts.h"
#include "update/firmware_image_override.h"

namespace {

// The commands of a whole update, in order: lock, unprotect, erase, address, the blocks, protect, unlock.
std::vector<std::uint8_t> wholeUpdateCommands(std::uint32_t imageLength) {
    // Lock and unprotect come first, and each is sent again after the blocks to undo it.
    // setSystemLock and setEscWriteProtection therefore each appear twice.
    std::vector<std::uint8_t> codes = {command::setSystemLock, command::setEscWriteProtection,
                                       command::eraseEscFirmware, command::setWriteAddress};
    // One writeDataBlock per block of the image. For the shipped image blocksFor gives 491, as the
    // summary's blocks=491/491 shows.
    codes.insert(codes.end(), blocksFor(imageLength), command::writeDataBlock);
    codes.push_back(command::setEscWriteProtection);
    codes.push_back(command::setSystemLock);
    return codes;
}

// A timestamp with a numeric zone offset, then the fixed fields. The match must end with the
// single newline, so nothing else may be on the output.
const std::regex summaryOk(
    R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4} unit=TUNE-CUBE unit-version=2\.3 esc-before=1\.5 image=2\.0 result=ok )"
    R"(step=none blocks=491/491 port=- serial=- removed=no\n$)");

// The same whole update is run three ways: confirmed by typing y, and by --yes with and without a
// terminal. The image, the total pause time and the exact command order must match in every case.
TEST_F(FlashTest, WholeUpdateWritesTheImageWithTheWindowsPauses) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool interactive;
        std::string typed;
        bool asked;
    };
    const Case cases[] = {
        {"answered y on a terminal", {}, true, "y\n", true},
        {"--yes without a terminal", {"--yes"}, false, "", false},
        {"--yes on a terminal", {"--yes"}, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newStage();
        SimInterface& unit = addUnit();
        interactive = c.interactive;
        type(c.typed);
        // Cleared so that totalMs counts only this run's pauses.
        clock.clear();
        // The streams keep the text of earlier cases. Only what comes after these offsets belongs
        // to this run.
        const std::size_t errBefore = err().size();
        const std::size_t outBefore = out().size();

        EXPECT_EQ(run(c.arguments), flashExit::updated);

        EXPECT_EQ(unit.simUnit().writtenImage(), shippedImage());
        EXPECT_EQ(clock.totalMs, updatePausesMs(shippedImageLength()));
        const std::vector<std::uint8_t> identification = {command::queryIdentity, command::readEscInfo,
                                                          command::readEscType};
        std::vector<std::uint8_t> expected = identification;
        const std::vector<std::uint8_t> update = wholeUpdateCommands(shippedImageLength());
        expected.insert(expected.end(), update.begin(), update.end());
        // The three identification commands, then the whole update, with nothing else between or
        // after them.
        EXPECT_EQ(commandsSent(), expected);

        // The record alone on the output; the conversation on the error stream.
        EXPECT_TRUE(std::regex_match(out().substr(outBefore), summaryOk)) << out().substr(outBefore);
        const std::string told = err().substr(errBefore);
        // rfind at position 0 returning 0 means the told text begins with the version table.
        EXPECT_EQ(told.rfind("Installed firmware version\n  TUNE-CUBE       2.3\n  ESC-bootloader  1.3\n"
                             "  ESC             1.5\n",
                             0),
                  0u)
            << told;
        EXPECT_NE(told.find(message(msg::confirmCaption) + "\n" + message(msg::confirmText)), std::string::npos);
        EXPECT_NE(told.find("\n" + message(msg::updateSucceeded) + "\n"), std::string::npos);
        // Exactly one of the two appears: the start question when asked, or the note that --yes
        // confirmed.
        EXPECT_EQ(occurrences(told, terminalText(TerminalText::startQuestion)), c.asked ? 1u : 0u);
        EXPECT_EQ(occurrences(told, terminalText(TerminalText::confirmedByYes)), c.asked ? 0u : 1u);
        EXPECT_EQ(occurrences(told, message(msg::versionWarning)), 0u);
        // Without a terminal to draw on, a line at every tenth.
        EXPECT_NE(told.find(message(msg::progressTitle) + "\n  0 %  0/491 blocks\n 10 %  50/491 blocks\n"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(" 90 %  442/491 blocks\n100 %  491/491 blocks\n"), std::string::npos) << told;
        // Eleven lines, one for each tenth from 0 to 100 %. Each is told at the first block count
        // at or past its tenth. 49/491 is 9.98 % and 50/491 is 10.18 %, so 10 % shows 50. Likewise
        // 441/491 is 89.8 % and 442/491 is 90.02 %, so 90 % shows 442.
        EXPECT_EQ(occurrences(told, " blocks\n"), 11u);
    }
}

// The program's failure box on the terminal: the failing step's text and the error line as the
// window shows them, then the window's advice and a summary line that keeps the codes.
TEST_F(FlashTest, EachFailingStepTellsItsTextAndErrorLineAndEndsWithStatus1) {
    // The last error left by opening a missing path just before the run. It is expected wherever
    // the failing step brings no error code of its own.
    const std::uint32_t primed = simError::notFound;
    struct Case {
        const char* name;
        SimFault fault;
        MessageId text;
        std::uint32_t result;
        std::uint32_t lastError;
        std::uint32_t updateCommands;  // sent, the failing one included
        const char* step;
        std::uint32_t blocksSent;
    };
    // Faults with their own error codes. A lost reply gives result -3, and that code becomes the
    // last error instead of the primed one.
    SimFault eraseLost = SimFault::at(SimFaultKind::readFails, command::eraseEscFirmware);
    eraseLost.errorCode = 5;
    SimFault blockLost = SimFault::atBlock(SimFaultKind::readFails, 246);
    blockLost.errorCode = simError::ioFailed;
    const Case cases[] = {
        {"lock not confirmed", SimFault::at(SimFaultKind::wrongEcho, command::setSystemLock), msg::lockFailed, 1627,
         primed, 1, "lock", 0},
        {"unprotect refused", SimFault::errorAt(command::setEscWriteProtection, 0x1234), msg::unprotectFailed, 0x1234,
         primed, 2, "unprotect", 0},
        {"erase reply lost", eraseLost, msg::eraseFailed, static_cast<std::uint32_t>(-3), 5, 3, "erase", 0},
        {"address refused", SimFault::errorAt(command::setWriteAddress, 0xDEADBEEF), msg::setAddressFailed, 0xDEADBEEF,
         primed, 4, "set-address", 0},
        {"block 246 reply lost", blockLost, msg::writeBlockFailed, static_cast<std::uint32_t>(-3), simError::ioFailed,
         4 + 246, "write-block", 245},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimTransport& stage = newStage();
        SimInterface& unit = addUnit();
        unit.simUnit().addFault(c.fault);
        // Opening a path that does not exist sets a known last error before the update starts.
        stage.open(u"/dev/not-there");  // a known last error before the update
        const std::size_t errBefore = err().size();
        const std::size_t outBefore = out().size();

        EXPECT_EQ(run({"--yes"}), flashExit::updateFailed);

        const std::string line = errorLine(c.result, c.lastError);
        const std::string told = err().substr(errBefore);
        EXPECT_NE(told.find("\n" + message(msg::updateFailedCaption) + "\n" + message(c.text) + "\n" + line + "\n"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("\n" + message(msg::updateFailedHint) + "\n"), std::string::npos) << told;
        const std::string printed = out().substr(outBefore);
        // The two codes at the line's end: "0x" plus 8 digits, a dash, and "0x" plus 8 digits, 21
        // characters in all, e.g. 0xfffffffe-0x00000013.
        const std::string codes = line.substr(line.size() - 21);
        EXPECT_NE(printed.find(" esc-before=1.5 image=2.0 result=failed step=" + std::string(c.step) + " error=" +
                               codes + " blocks=" + std::to_string(c.blocksSent) + "/491 port=- serial=- removed=no\n"),
                  std::string::npos)
            << printed;
        EXPECT_EQ(occurrences(printed, "\n"), 1u) << "the summary line alone";
        // writeAttempts counts the three identification requests plus each update command up to
        // the failing one.
        EXPECT_EQ(unit.writeAttempts, 3 + c.updateCommands) << "nothing is sent after the failing step";
    }
}

// A failure with no command result to show (a damaged image) has no error line and no codes.
TEST_F(FlashTest, AFailureWithoutResultCodeShowsNoErrorLine) {
    addUnit();
    const std::uint8_t odd[6] = {1, 2, 3, 4, 5, 6};
    const FirmwareImage damaged{odd, sizeof odd};
    // A 6-byte image fails the image step before any command is sent. The summary shows
    // blocks=0/1.
    overrideFirmwareImage(&damaged);
    EXPECT_EQ(run({"--yes"}), flashExit::updateFailed);
    // Reset right after the run so later tests get the shipped image again.
    overrideFirmwareImage(nullptr);

    EXPECT_NE(err().find("\n" + message(msg::updateFailedCaption) + "\n" + message(msg::imageDamaged) + "\n"),
              std::string::npos)
        << err();
    // No text beginning the way an error line begins appears anywhere.
    EXPECT_EQ(err().find(errorLine(0, 0).substr(0, 10)), std::string::npos) << err();
    EXPECT_NE(out().find(" image=2.0 result=failed step=image blocks=0/1 port=- serial=- removed=no\n"),
              std::string::npos)
        << out();
    EXPECT_TRUE(updateCommandsSent().empty());
}

// A unit pulled out mid-update: the summary says so, with the blocks it had taken, as the
// outcome has it.
TEST_F(FlashTest, AUnitPulledOutMidUpdateIsSaidToBeRemoved) {
    SimInterface& unit = addUnit();
    int blocks = 0;
    transport.beforeRequest = [&](std::uint8_t command) {
        // Unplugged as the 100th block request goes, so that request finds the unit gone and only
        // 99 blocks are in the flash.
        if (command == command::writeDataBlock && ++blocks == 100) sim().unplug(unitPath);
    };

    EXPECT_EQ(run({"--yes"}), flashExit::updateFailed);

    transport.beforeRequest = nullptr;
    EXPECT_EQ(unit.simUnit().blocksWritten(), 99u);
    // The write that found it gone (-2) with the system's ENODEV, as the failure box shows them.
    EXPECT_NE(
        out().find(
            " result=failed step=write-block error=0xfffffffe-0x00000013 blocks=99/491 port=- serial=- removed=yes\n"),
        std::string::npos)
        << out();
}

TEST_F(FlashTest, WithoutATerminalAndWithoutYesNothingIsSent) {
    // Neither no arguments nor --force alone confirms without a terminal.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--force"}}) {
        newStage();
        addUnit();
        const std::size_t errBefore = err().size();

        EXPECT_EQ(run(arguments), flashExit::notConfirmed);

        const std::string told = err().substr(errBefore);
        EXPECT_NE(told.find(message(msg::confirmText) + "\n" + terminalText(TerminalText::noTerminalToAsk) + "\n"),
                  std::string::npos)
            << told;
        // Identification still runs; only the update is held back.
        EXPECT_EQ(commandsSent(),
                  (std::vector<std::uint8_t>{command::queryIdentity, command::readEscInfo, command::readEscType}));
        EXPECT_EQ(out().find("result="), std::string::npos) << "no update, no summary line";
    }
}

// The version warning comes under the window's rule (2.0 or newer, but not 0xFFFF); without a
// terminal it needs --yes --force, on one it is asked unless --force answers it.
TEST_F(FlashTest, FirmwareAsNewAsTheImageNeedsForceOrAnAnswer) {
    struct Case {
        const char* name;
        std::uint16_t escVersion;
        std::vector<std::string> arguments;
        bool interactive;
        std::string typed;
        int status;
        bool warned;
        std::string answeredWith;  // the line after the warning: a confirmation or a refusal
    };
    const std::string force = terminalText(TerminalText::confirmedByForce);
    const std::string needsForce = terminalText(TerminalText::reflashNeedsForce);
    const std::string declined = terminalText(TerminalText::declined);
    // 0x01FF is below 2.0 and 0xFFFF means no firmware, so neither is warned. 0x0200 and 0xFFFE
    // are warned. End of input after the first y counts as declined. A "n" at the start question
    // ends the run before the warning is shown.
    const Case cases[] = {
        {"1.255 with --yes", 0x01FF, {"--yes"}, false, "", flashExit::updated, false, ""},
        {"no firmware with --yes", 0xFFFF, {"--yes"}, false, "", flashExit::updated, false, ""},
        {"2.0 with --yes alone", 0x0200, {"--yes"}, false, "", flashExit::notConfirmed, true, needsForce},
        {"255.254 with --yes alone", 0xFFFE, {"--yes"}, false, "", flashExit::notConfirmed, true, needsForce},
        {"2.0 with --yes --force", 0x0200, {"--yes", "--force"}, false, "", flashExit::updated, true, force},
        {"2.0 answered y twice", 0x0200, {}, true, "y\ny\n", flashExit::updated, true, ""},
        {"2.0 answered y, then no", 0x0200, {}, true, "y\nn\n", flashExit::notConfirmed, true, declined},
        {"2.0 answered y, then nothing", 0x0200, {}, true, "y\n", flashExit::notConfirmed, true, declined},
        {"2.0 on a terminal with --yes, asked once", 0x0200, {"--yes"}, true, "yes\n", flashExit::updated, true, ""},
        {"2.0 on a terminal with --force, asked once",
         0x0200,
         {"--force"},
         true,
         "Y\n",
         flashExit::updated,
         true,
         force},
        {"2.0 answered no at once", 0x0200, {}, true, "n\n", flashExit::notConfirmed, false, declined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimUnitConfig config;
        config.escFirmwareVersion = c.escVersion;
        newStage();
        SimInterface& unit = addUnit(config);
        interactive = c.interactive;
        type(c.typed);
        const std::size_t errBefore = err().size();

        EXPECT_EQ(run(c.arguments), c.status);

        const std::string told = err().substr(errBefore);
        const std::string warning = message(msg::versionWarningCaption) + "\n" + message(msg::versionWarning);
        EXPECT_EQ(occurrences(told, warning), c.warned ? 1u : 0u) << told;
        // An empty answeredWith means no answer line is checked for that case.
        if (!c.answeredWith.empty()) {
            EXPECT_NE(told.find(c.answeredWith + "\n"), std::string::npos) << told;
        }
        const bool updated = c.status == flashExit::updated;
        EXPECT_EQ(unit.simUnit().blocksWritten(), updated ? blocksFor(shippedImageLength()) : 0u);
        if (!updated) {
            // Three write attempts: the identification requests alone.
            EXPECT_EQ(unit.writeAttempts, 3u) << "nothing but identification is sent";
        }
    }
}

TEST_F(FlashTest, GermanAnswersAndTextsWithLangDe) {
    addUnit();
    interactive = true;
    type("j\n");
    EXPECT_EQ(run({"--lang", "de"}), flashExit::updated);
    // Switched after the run so that message and terminalText give the German texts to compare
    // with.
    useLanguage(Language::German);
    EXPECT_NE(err().find(message(msg::confirmText) + "\n" + terminalText(TerminalText::startQuestion)),
              std::string::npos)
        << err();
    // 245/491 is 49.9 % and 246/491 is 50.1 %, so the 50 % line shows 246.
    EXPECT_NE(err().find(" 50 %  246/491 Blöcke\n"), std::string::npos) << err();
    EXPECT_NE(err().find("Installierte Firmware Versionen\n  TUNE-CUBE          2.3\n  Regler-Bootloader  1.3\n"),
              std::string::npos)
        << err();
    EXPECT_NE(err().find("\n" + message(msg::updateSucceeded) + "\n"), std::string::npos) << err();
}

}  // namespace
