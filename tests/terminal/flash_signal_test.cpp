// Ctrl-C, SIGTERM and SIGHUP through the program's own handlers: before the update's first
// command they cancel and nothing of the update is sent; once it sends, they are told about
// once and the update goes on to its end.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "link/commands.h"
#include "tests/core/support/update_figures.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/terminal_texts.h"

namespace {

// Each case raises its signals from inside the transport's request hook, so they arrive while the
// update is sending. The run must still end as updated, with the whole image written and the
// system lock released. At most one notice is told, and the cancelled text never appears.
TEST_F(FlashTest, SignalsWhileTheUpdateSendsDoNotStopIt) {
    struct Case {
        const char* name;
        std::uint8_t atCommand;
        std::uint32_t atBlock;  // of the writeDataBlock commands; 0 for another command
        std::vector<int> signals;
    };
    const Case cases[] = {
        {"Ctrl-C as the erase goes", command::eraseEscFirmware, 0, {SIGINT}},
        {"SIGTERM at block 100", command::writeDataBlock, 100, {SIGTERM}},
        {"SIGHUP, then Ctrl-C and SIGTERM, at block 300", command::writeDataBlock, 300, {SIGHUP, SIGINT, SIGTERM}},
        {"Ctrl-C as the lock is set again", command::setSystemLock, 2, {SIGINT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newStage();
        SimInterface& unit = addUnit();
        clock.clear();
        std::uint32_t seen = 0;
        std::uint64_t pausedAtSignal = 0;
        transport.beforeRequest = [&](std::uint8_t code) {
            // Only requests with the chosen code are counted. With atBlock 0 the first such
            // request fires; otherwise the atBlock-th does. "SIGTERM at block 100" fires as the
            // 100th writeDataBlock goes. The lock case's 2 picks the second setSystemLock, the one
            // that ends the update.
            if (code != c.atCommand || ++seen != (c.atBlock == 0 ? 1 : c.atBlock)) return;
            // The pause time spent so far, taken before raising. From it the notice's seconds are
            // worked out below.
            pausedAtSignal = clock.totalMs;
            for (int signalNumber : c.signals) raise(signalNumber);
        };
        const std::size_t errBefore = err().size();

        EXPECT_EQ(run({"--yes"}), flashExit::updated);

        transport.beforeRequest = nullptr;
        EXPECT_EQ(unit.simUnit().writtenImage(), shippedImage());
        EXPECT_FALSE(unit.simUnit().systemLocked());
        const std::string told = err().substr(errBefore);
        // The last pause comes before the final setSystemLock. A signal there has no wait to be
        // told at, so no notice is expected.
        const bool closing = c.atCommand == command::setSystemLock;
        // Told at the next wait, with the pauses still to come; after the last pause there is none.
        const std::uint64_t leftMs = updatePausesMs(shippedImageLength()) - pausedAtSignal;
        // Rounded to the nearest second, never below 1. With leftMs 1499 this gives 1, with 1500
        // it gives 2, and with 0 it gives (0+500)/1000 = 0, which is raised to 1.
        const std::uint32_t seconds = std::max<std::uint32_t>(1, static_cast<std::uint32_t>((leftMs + 500) / 1000));
        // Exactly one notice, even when three signals come in a row.
        EXPECT_EQ(occurrences(told, formatTerminalText(TerminalText::mustNotInterrupt, seconds)), closing ? 0u : 1u)
            << told;
        EXPECT_EQ(occurrences(told, terminalText(TerminalText::cancelled)), 0u);
        EXPECT_NE(told.find(message(msg::updateSucceeded)), std::string::npos);
    }
}

// Each case raises its signal before any update command goes, either during identification or
// while a question waits. It expects the signal's own exit status, no update command, the
// cancelled text and no summary line.
TEST_F(FlashTest, ASignalBeforeTheFirstCommandCancelsAndSendsNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::uint16_t escVersion;
        std::string typed;
        int signalNumber;
        std::uint8_t atIdentification;  // raised as this identification request goes; 0: at a question
        bool atVersionWarning;
    };
    const Case cases[] = {
        {"Ctrl-C during identification, with --yes", {"--yes"}, 0x0105, "", SIGINT, command::readEscType, false},
        {"SIGHUP during identification", {}, 0x0105, "", SIGHUP, command::queryIdentity, false},
        {"Ctrl-C at the question", {}, 0x0105, "", SIGINT, 0, false},
        {"SIGTERM at the question", {}, 0x0105, "", SIGTERM, 0, false},
        {"Ctrl-C at the version warning", {}, 0x0200, "y\n", SIGINT, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimUnitConfig config;
        config.escFirmwareVersion = c.escVersion;
        newStage();
        addUnit(config);
        interactive = true;
        type(c.typed);
        transport.beforeRequest = [&](std::uint8_t code) {
            if (code == c.atIdentification) raise(c.signalNumber);
        };
        // At the version warning the prompt is the warning plus the yes/no suffix. The typed "y\n"
        // answers the start question first, so the program gets that far.
        const std::string question = c.atVersionWarning
                                         ? message(msg::versionWarning) + terminalText(TerminalText::yesNoSuffix)
                                         : std::string(terminalText(TerminalText::startQuestion));
        // With atIdentification 0 the signal comes from watching the error stream for the
        // question, not from the request hook.
        if (c.atIdentification == 0) errText.watchFor(question, [&] { raise(c.signalNumber); });
        const std::size_t errBefore = err().size();

        // A cancel by signal ends with signalBase plus the signal number, e.g. signalBase +
        // SIGINT.
        EXPECT_EQ(run(c.arguments), flashExit::signalBase + c.signalNumber);

        transport.beforeRequest = nullptr;
        EXPECT_TRUE(updateCommandsSent().empty());
        EXPECT_NE(err().substr(errBefore).find("\n" + std::string(terminalText(TerminalText::cancelled)) + "\n"),
                  std::string::npos)
            << err().substr(errBefore);
        EXPECT_EQ(out().find("result="), std::string::npos);
    }
}

// While --wait waits, Ctrl-C cancels; with --repeat it ends the run as its updates went.
TEST_F(FlashTest, CtrlCWhileWaitingEndsTheWait) {
    // Raises SIGINT the moment the program asks for the events' descriptor, and take delivers
    // nothing. The signal therefore arrives as the wait begins.
    class CtrlCAtOnce final : public DeviceEvents {
    public:
        int descriptor() override {
            raise(SIGINT);
            return -1;
        }
        void take(std::vector<DeviceEvent>&) override {}
    };
    for (const char* mode : {"--wait", "--repeat"}) {
        SCOPED_TRACE(mode);
        newStage();
        CtrlCAtOnce ctrlC;
        EXPECT_EQ(run({mode, "--yes"}, &ctrlC),
                  std::string(mode) == "--wait" ? flashExit::signalBase + SIGINT : flashExit::updated);
        // No unit was added, so not even identification may be sent.
        EXPECT_TRUE(commandsSent().empty());
    }
}

}  // namespace
