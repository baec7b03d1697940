// miralo60-bench-units: the bench's cost. The real miralo60-flash updates 1, 2, 4 and 8
// simulated TUNE-CUBEs at once with --all, each behind its own FUSE-served hidraw node, with
// the real pauses; one unit alone without --all is the measure. Each run is timed as a whole
// process tree from its start to its exit, discovery included: wall time, the ratio to the
// unit alone, the CPU time per unit of the program and its workers, and the shortest pause a
// unit saw after a block; and, to tell where the time beyond the fixed pauses goes, the time
// to the first block (5,080 ms of it fixed pauses), from block to block (20 ms of it the pause)
// and from the last reply to the exit. Every unit's flash must hold the image afterwards, or
// the figures mean nothing and the benchmark stops.
//
// Usage: miralo60-bench-units [--runs K] [COUNT...]   (default: once each, 1 2 4 8)
// Exits 0 when the figures meet the targets, 1 when not, 2 when a run went wrong, 77 without FUSE.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bench/process_tree_run.h"
#include "bench/unit_timeline.h"
#include "resources/resource_data.h"
#include "tests/terminal/support/scratch_folder.h"
#include "tests/terminal/support/unit_bench.h"

namespace {

// Four units at once may take this much longer than one alone, and no unit may see less than
// this between the reply to a block and the next request.
constexpr double ratioTarget = 1.05;
constexpr std::size_t ratioUnits = 4;
constexpr double pauseTargetMs = 20.0;

constexpr int exitTargetsMet = 0;
constexpr int exitTargetsMissed = 1;
constexpr int exitBrokenRun = 2;
constexpr int exitNoFuse = 77;

// A run that cannot be measured ends the benchmark with this status, its bench taken down on
// the way out (its nodes unmounted, its folders removed).
struct Stop {
    int status;
};

struct RunFigures {
    std::size_t units = 0;
    bool all = false;
    double wallSeconds = 0;
    double cpuSecondsPerUnit = 0;
    double shortestPauseMs = 0;  // of all the run's units
    // Where the time beyond the fixed pauses goes: from the start to the first block of the
    // unit that got its first block last, and from the last reply of any unit to the exit.
    double toFirstBlockMs = 0;
    double meanBlockToBlockMs = 0;  // of the slowest unit
    double lastReplyToExitMs = 0;
    int outlived = 0;
};

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Why a run's figures cannot be used, or nothing.
std::optional<std::string> brokenRun(UnitBench& bench, const ProcessTreeEnd& end) {
    if (!end.started) return "the program could not be started";
    if (end.status != 0) return "the program exited with status " + std::to_string(end.status);
    const std::vector<std::uint8_t> image = shippedImage();
    for (std::size_t i = 0; i < bench.size(); ++i) {
        const std::string which = "unit " + std::to_string(i) + " (" + bench.port(i) + ")";
        if (bench.unit(i).writtenImage() != image) return which + ": its flash does not hold the image";
        if (!bench.unit(i).violations.empty()) return which + ": " + bench.unit(i).violations.front();
        if (!unitTimeline(*bench.node(i)).shortestPauseAfterBlockMs)
            return which + ": no block was followed by a request";
    }
    return std::nullopt;
}

// One run on a bench of fresh units, all plugged in; throws Stop where it cannot be measured.
RunFigures measure(std::size_t units, bool all) {
    const ScopedStateHome history;  // the runs' history lines go to a folder of their own
    UnitBench bench(units);
    std::string whyNot;
    if (!bench.serveAll(whyNot)) {
        std::fprintf(stderr, "FUSE node unavailable: %s\n", whyNot.c_str());
        throw Stop{exitNoFuse};
    }
    for (std::size_t i = 0; i < units; ++i) {
        if (!bench.plug(i, whyNot)) {
            std::fprintf(stderr, "cannot plug unit %zu in: %s\n", i, whyNot.c_str());
            throw Stop{exitBrokenRun};
        }
    }
    std::vector<std::string> arguments = {"--yes", "--lang", "en"};
    if (all) arguments.insert(arguments.begin(), "--all");
    const ProcessTreeEnd end = runProcessTree(MIRALO_FLASH_PROGRAM, arguments, bench.environment());
    if (const std::optional<std::string> why = brokenRun(bench, end)) {
        std::fprintf(stderr,
                     "\n%zu unit(s)%s: %s; no figures from a broken run.\n--- standard output\n%s--- error stream\n%s",
                     units, all ? " with --all" : " alone", why->c_str(), end.out.c_str(), end.err.c_str());
        throw Stop{exitBrokenRun};
    }
    RunFigures figures;
    figures.units = units;
    figures.all = all;
    figures.wallSeconds = end.wallSeconds;
    figures.cpuSecondsPerUnit = end.cpuSeconds / static_cast<double>(units);
    figures.outlived = end.outlived;
    figures.shortestPauseMs = std::numeric_limits<double>::infinity();
    const auto msBetween = [](auto from, auto to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::chrono::steady_clock::time_point lastReply = end.startedAt;
    for (std::size_t i = 0; i < units; ++i) {
        const UnitTimeline timeline = unitTimeline(*bench.node(i));
        figures.shortestPauseMs = std::min(figures.shortestPauseMs, *timeline.shortestPauseAfterBlockMs);
        figures.toFirstBlockMs = std::max(figures.toFirstBlockMs, msBetween(end.startedAt, *timeline.firstBlock));
        lastReply = std::max(lastReply, *timeline.lastReply);
        figures.meanBlockToBlockMs = std::max(figures.meanBlockToBlockMs, timeline.meanBlockToBlockMs);
    }
    figures.lastReplyToExitMs = msBetween(lastReply, end.exitedAt);
    return figures;
}

void printRow(const RunFigures& run, const std::string& label, double aloneSeconds) {
    std::printf("%5zu  %-13s  %8.3f  %6.3f  %16.3f  %19.2f  %18.1f  %16.3f  %19.1f\n", run.units, label.c_str(),
                run.wallSeconds, run.wallSeconds / aloneSeconds, run.cpuSecondsPerUnit, run.shortestPauseMs,
                run.toFirstBlockMs, run.meanBlockToBlockMs, run.lastReplyToExitMs);
    if (run.outlived > 0) std::printf("       %d process(es) of the run outlived the program\n", run.outlived);
    std::fflush(stdout);
}

struct Choices {
    std::vector<std::size_t> counts = {1, 2, 4, 8};
    int runs = 1;
};

[[noreturn]] void usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--runs K] [COUNT...]\n"
                 "  COUNT: units at once with --all, 1 to 64 (default 1 2 4 8)\n"
                 "  --runs K: each run K times, its row the run of median wall time (default 1)\n",
                 program);
    std::exit(exitBrokenRun);
}

Choices choicesFrom(int argc, char** argv) {
    Choices choices;
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) {
        const bool runs = std::string(argv[i]) == "--runs";
        if (runs && ++i >= argc) usage(argv[0]);
        const long number = std::strtol(argv[i], nullptr, 10);
        if (number < 1 || number > 64) usage(argv[0]);
        if (runs) {
            choices.runs = static_cast<int>(number);
        } else {
            counts.push_back(static_cast<std::size_t>(number));
        }
    }
    if (!counts.empty()) choices.counts = counts;
    return choices;
}

// The figures of `runs` runs alike, each row printed as it comes: the run of median wall time,
// and the shortest pause of them all noted in `shortestPauseMs`.
RunFigures medianRun(std::size_t units, bool all, int runs, std::optional<double> aloneSeconds,
                     double& shortestPauseMs) {
    const std::string name = all ? "--all" : "alone";
    std::vector<RunFigures> done;
    for (int run = 1; run <= runs; ++run) {
        done.push_back(measure(units, all));
        shortestPauseMs = std::min(shortestPauseMs, done.back().shortestPauseMs);
        const std::string label = runs > 1 ? name + " #" + std::to_string(run) : name;
        printRow(done.back(), label, aloneSeconds.value_or(done.back().wallSeconds));
    }
    std::sort(done.begin(), done.end(),
              [](const RunFigures& a, const RunFigures& b) { return a.wallSeconds < b.wallSeconds; });
    const RunFigures& median = done[(done.size() - 1) / 2];
    if (runs > 1) printRow(median, name + " median", aloneSeconds.value_or(median.wallSeconds));
    return median;
}

int measureAll(const Choices& choices) {
    std::printf("miralo60-flash on simulated TUNE-CUBEs with the real pauses; load average %s\n",
                loadAverage().c_str());
    std::printf("alone: one unit, without --all; --all: that many units at once\n");
    std::printf("%5s  %-13s  %8s  %6s  %16s  %19s  %18s  %16s  %19s\n", "units", "run", "wall (s)", "ratio",
                "CPU per unit (s)", "shortest pause (ms)", "to first block (ms)", "block to block (ms)",
                "last reply to exit (ms)");
    double shortestPauseMs = std::numeric_limits<double>::infinity();
    const RunFigures alone = medianRun(1, false, choices.runs, std::nullopt, shortestPauseMs);

    std::optional<double> ratioAtTarget;
    for (std::size_t units : choices.counts) {
        const RunFigures run = medianRun(units, true, choices.runs, alone.wallSeconds, shortestPauseMs);
        if (units == ratioUnits) ratioAtTarget = run.wallSeconds / alone.wallSeconds;
    }
    std::printf("load average afterwards %s\n", loadAverage().c_str());

    bool met = true;
    if (ratioAtTarget) {
        const bool pass = *ratioAtTarget <= ratioTarget;
        met = met && pass;
        std::printf("%s  %zu units at once take %.3f x one unit alone (target: at most %.2f x)\n",
                    pass ? "PASS" : "FAIL", ratioUnits, *ratioAtTarget, ratioTarget);
    } else {
        std::printf("----  %zu units at once not run: the ratio target is not judged\n", ratioUnits);
    }
    const bool pausesKept = shortestPauseMs >= pauseTargetMs;
    met = met && pausesKept;
    std::printf("%s  shortest pause after a block, every unit of every run: %.2f ms (target: at least %.0f ms)\n",
                pausesKept ? "PASS" : "FAIL", shortestPauseMs, pauseTargetMs);
    return met ? exitTargetsMet : exitTargetsMissed;
}

}  // namespace

int main(int argc, char** argv) {
    const Choices choices = choicesFrom(argc, argv);
    try {
        return measureAll(choices);
    } catch (const Stop& stop) {
        return stop.status;
    }
}
