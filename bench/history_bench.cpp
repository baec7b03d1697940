// What keeping the history costs after an update: one append to a history of 1000 lines (read
// back to drop the oldest), and one to places where it cannot be written, which must cost no
// more than a few system calls.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "update/history/history_file.h"

namespace {

namespace fs = std::filesystem;

const std::string sampleLine =
    "time=2026-12-13T05:00:12Z program=miralo60-updater version=2.0 unit=TUNE-CUBE unit-version=2.3 "
    "esc-type=0x0A064046 bootloader=1.3 esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 "
    "duration-ms=14987 removed=no";

fs::path benchFolder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string("miralo-history-bench-") + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void appendToAFullHistory(benchmark::State& state) {
    const fs::path folder = benchFolder("full");
    const fs::path file = folder / "history.log";
    for (std::size_t i = 0; i < historyKeepLines; ++i) appendHistoryLine(file, sampleLine);
    for (auto _ : state) benchmark::DoNotOptimize(appendHistoryLine(file, sampleLine));
    fs::remove_all(folder);
}
BENCHMARK(appendToAFullHistory)->Unit(benchmark::kMicrosecond);

void appendWhereAFolderStands(benchmark::State& state) {
    const fs::path folder = benchFolder("folder");
    fs::create_directories(folder / "history.log");
    for (auto _ : state) benchmark::DoNotOptimize(appendHistoryLine(folder / "history.log", sampleLine));
    fs::remove_all(folder);
}
BENCHMARK(appendWhereAFolderStands)->Unit(benchmark::kMicrosecond);

void appendBelowAPlainFile(benchmark::State& state) {
    const fs::path folder = benchFolder("file");
    std::ofstream(folder / "plain") << "x";
    for (auto _ : state) benchmark::DoNotOptimize(appendHistoryLine(folder / "plain" / "history.log", sampleLine));
    fs::remove_all(folder);
}
BENCHMARK(appendBelowAPlainFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
