// miralo60-flash as a bench of several simulated units (tests/terminal/support/unit_bench.h),
// each behind its own node with its own port and serial: the units are updated at once, each
// exactly as alone, and what happens to one changes nothing for the others. The updates take
// their real 15 s each.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

// The workers of a running bench and the nodes they were started for.
std::vector<std::pair<pid_t, std::string>> benchWorkers() {
    std::vector<std::pair<pid_t, std::string>> workers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> words;
        std::string word;
        while (std::getline(in, word, '\0')) words.push_back(word);
        const auto worker = std::find(words.begin(), words.end(), "--worker");
        const auto device = std::find(words.begin(), words.end(), "--device");
        if (worker != words.end() && device != words.end() && device + 1 != words.end())
            workers.emplace_back(static_cast<pid_t>(std::stol(name)), *(device + 1));
    }
    return workers;
}

// A unit pulled out mid-stream fails alone; the other's update goes on to its end.
TEST(FlashBenchRun, AUnitPulledOutMidStreamFailsAlone) {
    const ScopedStateHome stateHome;
    UnitBench bench(2);
    SERVE_BENCH_OR_SKIP(bench);
    plugAll(bench);

    ProgramRun program(ProgramRun::Mode::pipes, {"--all", "--yes", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readWhile([&] { return bench.blocksReceived(1) < 100; }));
    bench.pull(1);
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, flashExit::updateFailed) << end.err;
    EXPECT_EQ(bench.unit(0).writtenImage(), shippedImage());
    const std::string pulled = summaryOf(end.out, "1-3.2");
    EXPECT_NE(pulled.find(" result=failed step=write-block "), std::string::npos) << pulled;
    EXPECT_NE(pulled.find(" removed=yes"), std::string::npos) << pulled;
    EXPECT_NE(summaryOf(end.out, "1-3.1").find(" result=ok "), std::string::npos) << end.out;
    EXPECT_EQ(historyOf(stateHome).size(), 2u);
}

// A worker killed mid-update still gives its unit a failed result, a row and a history line.
TEST(FlashBenchRun, AWorkerKilledMidUpdateStillLeavesAFailedResult) {
    const ScopedStateHome stateHome;
    UnitBench bench(2);
    SERVE_BENCH_OR_SKIP(bench);
    plugAll(bench);

    ProgramRun program(ProgramRun::Mode::pipes, {"--all", "--yes", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readWhile([&] { return bench.blocksReceived(1) < 50; }));
    bool killed = false;
    for (const auto& [pid, node] : benchWorkers()) {
        if (node == bench.entryPath(1)) killed = ::kill(pid, SIGKILL) == 0;
    }
    ASSERT_TRUE(killed) << "no worker for " << bench.entryPath(1);
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, flashExit::updateFailed) << end.err;
    EXPECT_EQ(bench.unit(0).writtenImage(), shippedImage());
    const std::string lost = summaryOf(end.out, "1-3.2");
    EXPECT_NE(lost.find(" result=failed step=worker-lost "), std::string::npos) << end.out;
    EXPECT_NE(end.err.find("SIGKILL"), std::string::npos) << end.err;
    const auto history = historyOf(stateHome);
    ASSERT_EQ(history.size(), 2u);
    const bool lostLine = std::any_of(history.begin(), history.end(), [](const auto& fields) {
        return fields.at("port") == "1-3.2" && fields.at("step") == "worker-lost" && fields.at("result") == "failed";
    });
    EXPECT_TRUE(lostLine);
    EXPECT_NE(end.err.find("\n1-3.2  MB60-0002  1.5         FAILED"), std::string::npos) << end.err;
}

// A second program started beside a bench finds the unit the bench updates in use, and sends
// nothing to it; a signal to the bench then interrupts nothing, and says how long it still takes.
TEST(FlashBenchRun, ASecondProgramFindsTheBenchsUnitInUseAndASignalInterruptsNothing) {
    const ScopedStateHome stateHome;
    UnitBench bench(1);
    SERVE_BENCH_OR_SKIP(bench);
    plugAll(bench);

    ProgramRun program(ProgramRun::Mode::pipes, {"--all", "--yes", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readWhile([&] { return bench.blocksReceived(0) < 20; }));
    ProgramRun second(ProgramRun::Mode::pipes, {"--device", bench.entryPath(0), "--yes", "--lang", "en"},
                      bench.environment());
    ASSERT_TRUE(second.started());
    const ProgramEnd beside = second.finish();
    program.signal(SIGTERM);
    const ProgramEnd end = program.finish();

    EXPECT_EQ(beside.status, flashExit::unitInUse) << beside.err;
    EXPECT_EQ(beside.out, "");
    EXPECT_EQ(end.status, flashExit::updated) << end.err;
    EXPECT_NE(end.err.find("1-3.1: The update must not be interrupted. It will finish in about "), std::string::npos)
        << end.err;
    EXPECT_EQ(bench.unit(0).writtenImage(), shippedImage());
    EXPECT_TRUE(bench.unit(0).violations.empty()) << bench.unit(0).violations.front();
}

// Left running, the bench updates each unit as it is plugged in, while another still sends,
// once per plug; Ctrl-C while none sends ends the run.
TEST(FlashBenchRun, LeftRunningItUpdatesUnitsAsTheyComeAndEndsOnCtrlC) {
    const ScopedStateHome stateHome;
    UnitBench bench(2);
    SERVE_BENCH_OR_SKIP(bench);

    ProgramRun program(ProgramRun::Mode::terminal, {"--all", "--repeat", "--yes", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil("Waiting for programming units"));
    std::string whyNot;
    ASSERT_TRUE(bench.plug(0, whyNot)) << whyNot;
    ASSERT_TRUE(program.readWhile([&] { return bench.blocksReceived(0) < 5; }));
    ASSERT_TRUE(bench.plug(1, whyNot)) << whyNot;
    // The second unit's blocks begin while the first one's still go.
    ASSERT_TRUE(program.readWhile([&] { return bench.blocksReceived(1) == 0; }));
    EXPECT_LT(bench.blocksReceived(0), 491u) << "the second unit waited for the first";
    ASSERT_TRUE(program.readWhile([&] { return bench.blocksReceived(0) < 491 || bench.blocksReceived(1) < 491; }));
    // Both done: the bench waits again, and updates neither a second time.
    ASSERT_TRUE(program.readUntil("1-3.2"));
    ASSERT_TRUE(program.readWhile([&] { return historyOf(stateHome).size() < 2; }));
    program.type("\x03");
    const ProgramEnd end = program.finish();

    EXPECT_EQ(end.status, flashExit::updated) << end.out;
    for (std::size_t i = 0; i < bench.size(); ++i) {
        EXPECT_EQ(bench.unit(i).writtenImage(), shippedImage()) << i;
        const std::vector<std::uint8_t> commands = bench.commandsReceived(i);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), command::eraseEscFirmware), 1) << "once per plug";
    }
    EXPECT_EQ(historyOf(stateHome).size(), 2u);
    EXPECT_NE(end.out.find("\x1b["), std::string::npos) << "the units' lines are drawn over on a terminal";
}

struct JsonRun {
    std::vector<JsonFields> events;
    std::vector<std::string> keys;  // per event: its kind and its keys
    ProgramEnd end;
};

JsonRun readJsonRun(ProgramEnd end) {
    JsonRun run;
    for (const std::string& line : linesOf(end.out)) {
        const auto fields = readFlatJsonObject(line);
        EXPECT_TRUE(fields.has_value()) << "not a JSON object: " << line;
        if (!fields) continue;
        EXPECT_EQ(jsonNumber(*fields, "schema"), 1) << line;
        std::string keys = jsonString(*fields, "event") + ":";
        for (const auto& [key, value] : *fields) keys += " " + key;
        run.keys.push_back(keys);
        run.events.push_back(*fields);
    }
    run.end = std::move(end);
    return run;
}

std::size_t eventsOf(const JsonRun& run, const std::string& kind) {
    return static_cast<std::size_t>(std::count_if(run.events.begin(), run.events.end(),
                                                  [&](const JsonFields& f) { return jsonString(f, "event") == kind; }));
}

// With --json the standard output holds JSON objects alone, one per line, with the same keys in
// English and German, and a serial that would break a line arrives as what the unit said.
TEST(FlashBenchRun, JsonLinesParseWithTheSameKeysInEveryLanguage) {
    const ScopedStateHome stateHome;
    const std::string crafted = "A\r\nport=9-9 \x1b[2J\xc2\x9b\"\\";
    std::vector<BenchUnitSetup> setups(2);
    setups[1].serial = crafted + "\xff";
    UnitBench english(2);
    UnitBench german(setups);
    SERVE_BENCH_OR_SKIP(english);
    SERVE_BENCH_OR_SKIP(german);
    plugAll(english);
    plugAll(german);

    // Both benches at once: each a run of its own.
    ProgramRun inEnglish(ProgramRun::Mode::pipes, {"--all", "--yes", "--json", "--lang", "en"}, english.environment());
    ProgramRun inGerman(ProgramRun::Mode::pipes, {"--all", "--yes", "--json", "--lang", "de"}, german.environment());
    ASSERT_TRUE(inEnglish.started() && inGerman.started());
    const JsonRun en = readJsonRun(inEnglish.finish());
    const JsonRun de = readJsonRun(inGerman.finish());

    for (const JsonRun* run : {&en, &de}) {
        EXPECT_EQ(run->end.status, flashExit::updated) << run->end.err;
        EXPECT_EQ(eventsOf(*run, "unit"), 2u);
        EXPECT_EQ(eventsOf(*run, "result"), 2u);
        EXPECT_GE(eventsOf(*run, "progress"), 2u * 100u);
        ASSERT_FALSE(run->events.empty());
        const JsonFields& last = run->events.back();
        EXPECT_EQ(jsonString(last, "event"), "end");
        EXPECT_EQ(jsonNumber(last, "status"), flashExit::updated);
        EXPECT_EQ(jsonNumber(last, "updated"), 2);
        EXPECT_EQ(jsonNumber(last, "units"), 2);
        // The bars and the human text stay on the error stream.
        EXPECT_EQ(run->end.out.find(" %"), std::string::npos);
        EXPECT_NE(run->end.err.find(" %"), std::string::npos);
    }
    // The same keys in the same events; only the interleaving of the two units may differ.
    std::vector<std::string> keysEn = en.keys;
    std::vector<std::string> keysDe = de.keys;
    std::sort(keysEn.begin(), keysEn.end());
    std::sort(keysDe.begin(), keysDe.end());
    EXPECT_EQ(keysEn, keysDe);
    bool craftedSeen = false;
    for (const JsonFields& event : de.events) {
        if (jsonString(event, "event") == "result" && jsonString(event, "port") == "1-3.2") {
            EXPECT_EQ(jsonString(event, "serial"), crafted + "\xef\xbf\xbd");
            craftedSeen = true;
        }
    }
    EXPECT_TRUE(craftedSeen);
    // On the error stream (no terminal: nothing of the program's own is an escape sequence) the
    // serial is shown with what a terminal must not get replaced, in its lines and its table row.
    EXPECT_EQ(de.end.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(de.end.err.find("\xc2\x9b"), std::string::npos);
    EXPECT_EQ(de.end.err.find("\r"), std::string::npos);
    EXPECT_NE(de.end.err.find("1-3.2  A\xef\xbf\xbd\xef\xbf\xbdport=9-9 "), std::string::npos) << de.end.err;
}

// Nothing is asked with --json: without --yes nothing is sent, and the end says 8.
TEST(FlashBenchRun, JsonWithoutYesSendsNothingAndEndsWith8) {
    UnitBench bench(2);
    SERVE_BENCH_OR_SKIP(bench);
    plugAll(bench);
    ProgramRun program(ProgramRun::Mode::terminal, {"--all", "--json", "--lang", "en"}, bench.environment());
    ASSERT_TRUE(program.started());
    const ProgramEnd end = program.finish();
    EXPECT_EQ(end.status, flashExit::notConfirmed) << end.out;
    for (std::size_t i = 0; i < bench.size(); ++i) EXPECT_EQ(bench.blocksReceived(i), 0u);
    EXPECT_EQ(end.out.find("[y/N]"), std::string::npos) << end.out;
    EXPECT_NE(end.out.find("\"event\":\"end\",\"status\":8"), std::string::npos) << end.out;
    EXPECT_EQ(end.out.find("\"event\":\"result\""), std::string::npos) << end.out;
}

}  // namespace
