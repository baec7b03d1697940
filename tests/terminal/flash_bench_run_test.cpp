// miralo60-flash as a bench of several simulated units (tests/terminal/support/unit_bench.h),
// each behind its own node with its own port and serial: the units are updated at once, each
// exactly as alone, and what happens to one changes nothing for the others. The updates take
// their real 15 s each.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/json_object.h"
#include "link/commands.h"
#include "resources/resource_data.h"
#include "tests/terminal/support/program_run.h"
#include "tests/terminal/support/scratch_folder.h"
#include "tests/terminal/support/unit_bench.h"
#include "ui/terminal/exit_status.h"
#include "update/history/history_file.h"
#include "update/history/history_line.h"

namespace {

std::vector<std::uint8_t> shippedImage() {
    const ResourceBytes image = firmwareImageResource();
    return std::vector<std::uint8_t>(image.data, image.data + image.length);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The summary line of the unit on `port`, or an empty text.
std::string summaryOf(const std::string& out, const std::string& port) {
    for (const std::string& line : linesOf(out)) {
        if (line.find(" port=" + port + " ") != std::string::npos) return line;
    }
    return {};
}

std::vector<std::map<std::string, std::string>> historyOf(const ScopedStateHome& home) {
    std::vector<std::map<std::string, std::string>> lines;
    for (const std::string& line : readHistoryLines(home.historyFile(), 100)) lines.push_back(historyFields(line));
    return lines;
}

void plugAll(UnitBench& bench) {
    std::string whyNot;
    for (std::size_t i = 0; i < bench.size(); ++i) ASSERT_TRUE(bench.plug(i, whyNot)) << whyNot;
}

TEST(FlashBenchRun, FourUnitsAtOnceOneRefusingItsEraseFailsAlone) {
    const ScopedStateHome stateHome;
    UnitBench bench(4);
    SERVE_BENCH_OR_SKIP(bench);
    bench.unit(2).addFault(SimFault::errorAt(command::eraseEscFirmware, 0x0BAD));
    plugAll(bench);

    ProgramRun program(ProgramRun::Mode::pipes, {"--all", "--yes", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, flashExit::updateFailed) << end.err;
    for (std::size_t i : {0u, 1u, 3u}) {
        EXPECT_EQ(bench.unit(i).writtenImage(), shippedImage()) << "unit " << i;
        EXPECT_TRUE(bench.unit(i).violations.empty()) << bench.unit(i).violations.front();
    }
    EXPECT_EQ(bench.blocksReceived(2), 0u);
    const std::vector<std::uint8_t> refused = bench.commandsReceived(2);
    EXPECT_EQ(std::count(refused.begin(), refused.end(), command::eraseEscFirmware), 1);

    // One summary line per unit on the standard output, and nothing else there.
    EXPECT_EQ(linesOf(end.out).size(), 4u) << end.out;
    for (std::size_t i = 0; i < bench.size(); ++i) {
        const std::string line = summaryOf(end.out, bench.port(i));
        ASSERT_FALSE(line.empty()) << bench.port(i) << "\n" << end.out;
        EXPECT_NE(line.find(" serial=" + *bench.serial(i) + " removed=no"), std::string::npos) << line;
        const bool refusing = i == 2;
        EXPECT_NE(line.find(refusing ? " result=failed step=erase error=0x00000bad-" : " result=ok step=none "),
                  std::string::npos)
            << line;
    }
    // The history keeps all four, each with its port.
    const auto history = historyOf(stateHome);
    ASSERT_EQ(history.size(), 4u);
    std::set<std::string> ports;
    for (const auto& fields : history) ports.insert(fields.at("port"));
    EXPECT_EQ(ports, (std::set<std::string>{"1-3.1", "1-3.2", "1-3.3", "1-3.4"}));
    // The failure report of the unit that failed, and the table at the end.
    EXPECT_NE(end.err.find("1-3.3"), std::string::npos) << end.err;
    EXPECT_NE(end.err.find("\nPort   Serial     ESC before  Result   Step   Codes"), std::string::npos) << end.err;
    EXPECT_NE(end.err.find("FAILED"), std::string::npos) << end.err;
}

}  // namespace
