// Streaming the shipped image into a simulated unit: the program's own time per block (no
// pause is slept, no window is drawn) and the heap allocations while the image is sent,
// which should be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "bench/allocation_counter.h"
#include "link/commands.h"
#include "link/discovery.h"
#include "link/pause.h"
#include "sim/counting_clock.h"
#include "sim/sim_transport.h"
#include "update/firmware_image.h"
#include "update/image_streaming.h"

namespace {

// Opens the flash in the order the unit needs: system lock on, write protection off, erase, then
// the write address. The && chain stops at the first refused command, so none of the later ones is
// sent after a refusal.
bool openFlashForWriting() {
    return setSystemLock(unitConnection, 1) == resultOk && setEscWriteProtection(unitConnection, 0) == resultOk &&
           eraseEscFirmware(unitConnection) == resultOk && setWriteAddress(unitConnection) == resultOk;
}

// Only the streamImage call is timed. Opening the flash before each pass and closing it after run
// with timing paused.
void streamShippedImage(benchmark::State& state) {
    SimTransport sim;
    sim.logReports = false;
    sim.addUnit(u"/dev/hidraw-bench");
    CountingClock clock;
    clock.keepLog = false;
    // No progress is shown, so only the streaming itself is measured.
    NoProgress progress;
    useHidTransport(&sim);
    useClock(&clock);
    emptyConnection(unitConnection);
    if (findAndOpenUnit(unitConnection) != resultOk) {
        state.SkipWithError("the simulated unit was not found");
        return;
    }

    const FirmwareImage image = loadFirmwareImage();
    // Worked out once, since every pass sends the same image and so the same number of blocks.
    const std::uint32_t blocksPerImage = imageBlocks(image.length);
    std::uint64_t blocks = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openFlashForWriting()) {
            state.SkipWithError("the unit refused to open its flash");
            break;
        }
        // Sampled while timing is paused, so the counter read itself is not measured.
        const std::uint64_t allocationsBefore = heapAllocationCount();
        state.ResumeTiming();

        std::uint32_t lastError = 0;
        const CommandResult result = streamImage(image, progress, lastError);

        state.PauseTiming();
        // Only the allocations made during streamImage are added up.
        allocations += heapAllocationCount() - allocationsBefore;
        blocks += blocksPerImage;
        if (result != resultOk) {
            state.SkipWithError("a block was refused");
            break;
        }
        // Returns the unit to its locked, write-protected state so the next pass can open the
        // flash again; the results are not checked.
        setEscWriteProtection(unitConnection, 1);
        setSystemLock(unitConnection, 0);
        state.ResumeTiming();
    }

    // Blocks counted as a rate and then inverted gives the measured time per block, not blocks per
    // second.
    state.counters["time_per_block"] =
        benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // kAvgIterations divides the summed allocations by the number of passes.
    state.counters["allocations_per_stream"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["blocks_per_stream"] = blocksPerImage;
    // 1 when the simulated unit recorded any breach of its rules during the run, 0 otherwise.
    state.counters["violations"] = sim.violationReport().empty() ? 0 : 1;

    resetConnection(unitConnection);
    useClock(nullptr);
    useHidTransport(nullptr);
}

}  // namespace

BENCHMARK(streamShippedImage)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
