// miralo60-flash itself on a bench of simulated units (tests/terminal/support/unit_bench.h):
// the folder of hidraw entries and the sysfs tree that stand in for the machine's, each unit
// behind its own node served through FUSE. The program lists the bench, updates the unit it is
// given and names it by its USB port and serial, and hears a unit plugged in while it waits.
// The updates take their real 15 s each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "base/device_text.h"
#include "link/commands.h"
#include "link/device_table.h"
#include "link/hidraw/hidraw_stand_in.h"
#include "link/hidraw/sysfs_usb_names.h"
#include "link/unit_connection.h"
#include "resources/resource_data.h"
#include "sim/outcome_units.h"
#include "tests/terminal/support/program_run.h"
#include "tests/terminal/support/scratch_folder.h"
#include "tests/terminal/support/unit_bench.h"
#include "update/history/history_file.h"
#include "update/history/history_line.h"

namespace {

// A serial number crafted to break the lines it is written into: a line break, a key of its
// own, a blank, a terminal escape sequence, a C1 control, a quote, a backslash, a byte that is
// no UTF-8.
const std::string craftedSerial = "A\r\nport=9-9 \x1b[2J\xc2\x9b\"\\\xff";

std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// The keys of a key=value line in their order; "?" for a word that is not one pair.
std::vector<std::string> keysOf(const std::string& line) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(start, end - start);
        const std::size_t equals = word.find('=');
        keys.push_back(equals == std::string::npos || word.find('=', equals + 1) != std::string::npos
                           ? "?"
                           : word.substr(0, equals));
        start = end + 1;
    }
    return keys;
}

const std::vector<std::string> summaryKeys = {"unit", "unit-version", "esc-before", "image",  "result",
                                              "step", "blocks",       "port",       "serial", "removed"};

std::vector<std::string> entryNames(const UnitBench& bench) {
    std::vector<std::string> names;
    for (const HidrawExtraNode& node : hidrawNodesIn(bench.folder())) names.push_back(node.kernelName);
    return names;
}

std::string linkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The bench as the programs' own listing and sysfs walk read it, through a pull and a plug.
TEST(UnitBenchNodes, APulledUnitLeavesFolderTreeAndNodeAndComesBackOnANewNode) {
    UnitBench bench(2);
    SERVE_BENCH_OR_SKIP(bench);
    std::string whyNot;
    for (std::size_t i = 0; i < bench.size(); ++i) ASSERT_TRUE(bench.plug(i, whyNot)) << whyNot;
    EXPECT_EQ(entryNames(bench), (std::vector<std::string>{"hidraw0", "hidraw1"}));
    for (std::size_t i = 0; i < bench.size(); ++i) {
        const UsbNames names = usbNamesOfHidrawName(bench.sysfsRoot(), "hidraw" + std::to_string(i));
        EXPECT_EQ(names.port, bench.port(i));
        EXPECT_EQ(names.serial, bench.serial(i).value_or("?"));
    }
    const std::string firstNode = bench.nodePath(0);
    EXPECT_EQ(linkTarget(bench.entryPath(0)), firstNode);
    const int heldOpen = ::open(bench.entryPath(0).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(heldOpen, 0);

    bench.pull(0);

    EXPECT_EQ(entryNames(bench), std::vector<std::string>{"hidraw1"});
    EXPECT_EQ(usbNamesOfHidrawName(bench.sysfsRoot(), "hidraw0").port, "");
    EXPECT_EQ(usbNamesOfHidrawName(bench.sysfsRoot(), "hidraw1").port, bench.port(1)) << "the shared hub went too";
    const std::uint8_t request[60] = {requestReportId, command::queryIdentity};
    const ssize_t written = ::write(heldOpen, request, sizeof request);
    const int writeError = errno;
    EXPECT_EQ(written, -1);
    EXPECT_EQ(writeError, ENODEV);

    ASSERT_TRUE(bench.plug(0, whyNot)) << whyNot;

    EXPECT_EQ(entryNames(bench), (std::vector<std::string>{"hidraw0", "hidraw1"}));
    EXPECT_EQ(usbNamesOfHidrawName(bench.sysfsRoot(), "hidraw0").port, bench.port(0));
    EXPECT_NE(bench.nodePath(0), firstNode);
    EXPECT_EQ(linkTarget(bench.entryPath(0)), bench.nodePath(0));
    const int reopened = ::open(bench.entryPath(0).c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(::write(reopened, request, sizeof request), static_cast<ssize_t>(sizeof request));
    EXPECT_EQ(::write(heldOpen, request, sizeof request), -1) << "the old node came back";
    EXPECT_EQ(bench.unit(0).requestCount(command::queryIdentity), 1u);
    ::close(reopened);
    ::close(heldOpen);
}

TEST(FlashBench, TheNamedEntryAloneIsUpdatedAndItsLinesNameItsPortAndSerial) {
    const ScopedStateHome stateHome;
    std::vector<BenchUnitSetup> units(3);
    units[0].serial = "MB60-0001";
    units[1].serial = craftedSerial;
    units[2].serial = "MB60-0003";
    units[0].hidrawNumber = 3;
    units[1].hidrawNumber = 7;
    units[2].hidrawNumber = 12;
    UnitBench bench(units);
    SERVE_BENCH_OR_SKIP(bench);
    std::string whyNot;
    for (std::size_t i = 0; i < bench.size(); ++i) ASSERT_TRUE(bench.plug(i, whyNot)) << whyNot;

    ProgramRun program(ProgramRun::Mode::pipes, {"--device", bench.entryPath(1), "--yes", "--lang", "en"},
                       bench.environment());
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(bench.unit(1).writtenImage(), shippedImage());
    EXPECT_TRUE(bench.unit(1).violations.empty()) << bench.unit(1).violations.front();
    for (std::size_t other : {0u, 2u}) {
        EXPECT_EQ(bench.blocksReceived(other), 0u) << "unit " << other;
        EXPECT_TRUE(bench.commandsReceived(other).empty()) << "unit " << other << " was looked at";
    }
    EXPECT_EQ(end.err.find('\x1b'), std::string::npos) << "the serial's escape sequence reached the output";

    // One line, with the keys of every summary line; the serial in it is the unit's, every byte.
    const std::string serialValue = deviceTextAsKeyValue(craftedSerial);
    std::string serialBack;
    ASSERT_TRUE(deviceTextFromKeyValue(serialValue, serialBack));
    EXPECT_EQ(serialBack, craftedSerial);
    ASSERT_EQ(occurrences(end.out, "\n"), 1u) << end.out;
    ASSERT_EQ(end.out.back(), '\n') << end.out;
    const std::string summary = end.out.substr(0, end.out.size() - 1);
    EXPECT_EQ(summary.find('\r'), std::string::npos) << summary;
    // The time it ended, then the pairs.
    const std::size_t timeEnd = summary.find(' ');
    ASSERT_NE(timeEnd, std::string::npos) << summary;
    EXPECT_EQ(summary.substr(0, timeEnd).find('='), std::string::npos) << summary;
    EXPECT_EQ(keysOf(summary.substr(timeEnd + 1)), summaryKeys) << summary;
    const std::string ending = " result=ok step=none blocks=491/491 port=1-3.2 serial=" + serialValue + " removed=no";
    ASSERT_GE(summary.size(), ending.size());
    EXPECT_EQ(summary.substr(summary.size() - ending.size()), ending);

    const std::vector<std::string> kept = readHistoryLines(stateHome.historyFile(), 20);
    ASSERT_EQ(kept.size(), 1u);
    auto fields = historyFields(kept[0]);
    ASSERT_FALSE(fields.empty()) << kept[0];
    EXPECT_EQ(fields["result"], "ok");
    EXPECT_EQ(fields["port"], "1-3.2");
    EXPECT_EQ(fields["serial"], serialValue);
    EXPECT_EQ(keysOf(kept[0]).back(), "removed");
}

// No unit named: every entry of the folder is looked at, in the order of the numbers (hidraw9
// before hidraw10), and with more than one unit none is updated.
TEST(FlashBench, UnitsOfTheFolderAreListedInTheOrderOfTheirNumbers) {
    const ScopedStateHome stateHome;
    std::vector<BenchUnitSetup> units(2);
    units[0].hidrawNumber = 10;
    units[1].config = unitWithoutReadyEsc();
    units[1].config.productId = tunepuckProductId;
    units[1].hidrawNumber = 9;
    UnitBench bench(units);
    SERVE_BENCH_OR_SKIP(bench);
    std::string whyNot;
    for (std::size_t i = 0; i < bench.size(); ++i) ASSERT_TRUE(bench.plug(i, whyNot)) << whyNot;

    ProgramRun program(ProgramRun::Mode::pipes, {"--yes", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 2) << end.err;
    EXPECT_EQ(end.err,
              "More than one programming unit is plugged in. Choose one with --device PATH:\n"
              "  " +
                  bench.entryPath(1) +
                  "   TUNEPUCK   no ESC\n"
                  "  " +
                  bench.entryPath(0) + "  TUNE-CUBE  ready\n");
    EXPECT_EQ(end.out, "");
    for (std::size_t i = 0; i < bench.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bench.unit(i).requestCount(command::queryIdentity), 1u);
        EXPECT_EQ(bench.blocksReceived(i), 0u);
        EXPECT_FALSE(bench.unit(i).escErased());
    }
    EXPECT_FALSE(std::filesystem::exists(stateHome.historyFile()));
}

TEST(FlashBench, AUnitPluggedInWhileTheProgramWaitsIsHeardThroughTheFolderAndUpdated) {
    const ScopedStateHome stateHome;
    UnitBench bench(1);
    SERVE_BENCH_OR_SKIP(bench);

    ProgramRun program(ProgramRun::Mode::terminal, {"--wait", "--yes", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil("Waiting for a programming unit with a ready ESC. Ctrl-C ends."));
    std::string whyNot;
    ASSERT_TRUE(bench.plug(0, whyNot)) << whyNot;
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, 0) << end.out;
    EXPECT_EQ(bench.unit(0).writtenImage(), shippedImage());
    EXPECT_TRUE(bench.unit(0).violations.empty()) << bench.unit(0).violations.front();
    EXPECT_NE(end.out.find(" result=ok step=none blocks=491/491 port=1-3.1 serial=MB60-0001 removed=no\r\n"),
              std::string::npos)
        << end.out;
}

}  // namespace
