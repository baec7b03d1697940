// The pieces of a bench that decide alone: the summary line written from a worker's result
// event is the line one unit alone prints (a serial's bytes that are not UTF-8 included), the exit status follows from
// what became of each unit, and the unit's lines never wrap on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "base/json_object.h"
#include "link/device_table.h"
#include "ui/terminal/bench/bench_screen.h"
#include "ui/terminal/bench/bench_status.h"
#include "ui/terminal/bench/result_line.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/json_events.h"
#include "ui/terminal/summary_line.h"

namespace {

// A successful outcome with all 491 blocks sent. The other cases copy it and change only what they
// test.
UpdateOutcome updated() {
    UpdateOutcome outcome;
    outcome.result = UpdateResult::succeeded;
    outcome.blocksSent = outcome.blocksTotal = 491;
    outcome.durationMs = 15012;
    outcome.unit.productId = tuneCubeProductId;
    outcome.unit.unitFirmwareVersion = 0x00020300;
    outcome.unit.escTypeCode = 0x0A064046;
    outcome.unit.escBootloaderVersion = 0x0103;
    outcome.unit.escFirmwareVersion = 0x0105;
    outcome.unit.usb = {"1-3.2", "MB60-0002"};
    outcome.imageVersion = 0x0200;
    return outcome;
}

TEST(BenchResultLine, TheSummaryOfAResultEventIsTheLineOfTheUpdateAlone) {
    UpdateOutcome failed = updated();
    failed.result = UpdateResult::failed;
    failed.failedStep = UpdateStep::writeBlock;
    failed.errorLineShown = true;
    failed.commandResult = -3;
    failed.lastError = 19;
    failed.unitRemoved = true;
    failed.blocksSent = 245;
    UpdateOutcome crafted = updated();
    // The port is empty, and the serial carries CR LF, a fake field, an escape sequence, a C1
    // control, a quote, a backslash and a byte that is not valid UTF-8. All of it must survive the
    // JSON round trip into the same line.
    crafted.unit.usb = {"", "A\r\nport=9-9 \x1b[2J\xc2\x9b\"\\\xff"};
    UpdateOutcome lost = updated();
    lost.result = UpdateResult::failed;
    lost.failedStep = UpdateStep::workerLost;
    lost.unit.escFirmwareVersion = 0xFFFF;

    // A fixed finish time lets both lines carry the same timestamp.
    const std::time_t finished = 1797138012;
    for (const UpdateOutcome& outcome : {updated(), failed, crafted, lost}) {
        const std::string event = resultEventJson("/dev/hidraw4", outcome, "miralo60-flash", finished);
        const auto fields = readFlatJsonObject(event);
        ASSERT_TRUE(fields.has_value()) << event;
        // The USB names are passed beside the parsed fields, not read from the event.
        const std::optional<std::string> line = summaryLineOfResult(*fields, outcome.unit.usb);
        ASSERT_TRUE(line.has_value()) << event;
        EXPECT_EQ(*line, summaryLine(outcome, finished)) << event;
    }
}

// Each loop replaces a key's first two characters with `"x`, so "time" becomes "xime". The object
// still parses but lacks that field, and summaryLineOfResult must then return no line.
TEST(BenchResultLine, AnEventThatLacksWhatTheLineNeedsGivesNoLine) {
    const std::string whole = resultEventJson("/dev/hidraw4", updated(), "miralo60-flash", 1797138012);
    for (const char* key : {"\"time\":", "\"result\":", "\"removed\":", "\"blocks\":"}) {
        std::string event = whole;
        event.replace(event.find(key), 2, "\"x");
        const auto fields = readFlatJsonObject(event);
        ASSERT_TRUE(fields.has_value()) << event;
        EXPECT_FALSE(summaryLineOfResult(*fields, UsbNames{}).has_value()) << key;
    }
}

// The cases give the ranking: a failure outranks everything, and not-ready or cancelled units
// beside updates give someUnitsNotReady. With none ready, the first not-ready status is returned,
// and no units at all gives noUnit. All cancelled gives signalBase plus the signal, 2 here. In
// repeat mode the run ends as updated unless a unit failed.
TEST(BenchStatus, TheRunEndsAsWhatBecameOfItsUnits) {
    const struct {
        const char* what;
        BenchTally tally;
        int status;
    } cases[] = {
        {"every unit updated", {3, 0, 0, 0, std::nullopt, 0, false}, flashExit::updated},
        {"one failed", {3, 1, 0, 0, std::nullopt, 0, false}, flashExit::updateFailed},
        {"one failed, one not ready", {2, 1, 1, 0, flashExit::noUpdatableEsc, 0, false}, flashExit::updateFailed},
        {"some not ready", {2, 0, 1, 0, flashExit::noUpdatableEsc, 0, false}, flashExit::someUnitsNotReady},
        {"one cancelled besides updates", {2, 0, 0, 1, std::nullopt, 2, false}, flashExit::someUnitsNotReady},
        {"none ready: the first one's status", {0, 0, 2, 0, flashExit::unitInUse, 0, false}, flashExit::unitInUse},
        {"no unit at all", {0, 0, 0, 0, std::nullopt, 0, false}, flashExit::noUnit},
        {"all cancelled by SIGINT", {0, 0, 0, 2, std::nullopt, 2, false}, flashExit::signalBase + 2},
        {"repeat ended by Ctrl-C", {4, 0, 0, 0, std::nullopt, 2, true}, flashExit::updated},
        {"repeat with a failure", {4, 1, 0, 0, std::nullopt, 2, true}, flashExit::updateFailed},
        {"repeat with nothing done", {0, 0, 1, 0, flashExit::noUpdatableEsc, 2, true}, flashExit::updated},
    };
    for (const auto& c : cases) EXPECT_EQ(benchExitStatus(c.tally), c.status) << c.what;
}

// Widths count UTF-8 characters, not bytes: 9 stops before the two-byte character, 10 keeps it
// whole, and 0 leaves the line unchanged.
TEST(BenchScreen, LinesAreCutToTheTerminalByCharacters) {
    EXPECT_EQ(cutToWidth("1-3.2  Gr\xc3\xbc\xc3\x9f"
                         "e",
                         9),
              "1-3.2  Gr");
    EXPECT_EQ(cutToWidth("1-3.2  Gr\xc3\xbc\xc3\x9f"
                         "e",
                         10),
              "1-3.2  Gr\xc3\xbc");
    EXPECT_EQ(cutToWidth("short", 80), "short");
    EXPECT_EQ(cutToWidth("as it is", 0), "as it is");
    // Each column but the last is padded in characters to its widest cell plus two spaces;
    // "1-3.10" is 6, so "1-3.2" gets three spaces.
    EXPECT_EQ(benchTable({"Port", "Serial"}, {{"1-3.10", "x"}, {"1-3.2", "\xc3\xbc\xc3\xbc"}}),
              "Port    Serial\n1-3.10  x\n1-3.2   \xc3\xbc\xc3\xbc\n");
}

}  // namespace
