// The link's cost: one command exchange against the simulated unit (with the heap allocations
// it makes, which should be none), and discovery over 1, 16 and 256 interfaces with the unit
// last, which should grow linearly with the interfaces walked.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/allocation_counter.h"
#include "link/commands.h"
#include "link/discovery.h"
#include "link/device_table.h"
#include "sim/counting_clock.h"
#include "sim/sim_transport.h"

namespace {

// A simulated unit, opened and identified, with logging off so that only the link's own
// work (and the unit's, which allocates nothing) is measured.
struct OpenedUnit {
    SimTransport sim;
    CountingClock clock;
    UnitConnection connection;

    OpenedUnit() {
        sim.logReports = false;
        clock.keepLog = false;
        sim.addUnit(u"/dev/hidraw-bench");
        useHidTransport(&sim);
        useClock(&clock);
        emptyConnection(connection);
        ready = findAndOpenUnit(connection) == resultOk;
    }
    ~OpenedUnit() {
        resetConnection(connection);
        useHidTransport(nullptr);
        useClock(nullptr);
    }
    bool ready = false;
};

void reportAllocations(benchmark::State& state, std::uint64_t before, std::uint64_t exchanges) {
    const std::uint64_t allocations = heapAllocationCount() - before;
    state.counters["allocs_per_exchange"] =
        benchmark::Counter(exchanges ? static_cast<double>(allocations) / static_cast<double>(exchanges) : 0.0);
}

void BM_ReadEscInfoExchange(benchmark::State& state) {
    OpenedUnit unit;
    if (!unit.ready) {
        state.SkipWithError("the simulated unit could not be identified");
        return;
    }
    std::uint8_t info[32];
    std::uint64_t exchanges = 0;
    const std::uint64_t before = heapAllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEscInfo(unit.connection, info));
        benchmark::ClobberMemory();
        ++exchanges;
    }
    reportAllocations(state, before, exchanges);
    if (!unit.sim.violationReport().empty()) state.SkipWithError("the unit saw a breach of its rules");
}
BENCHMARK(BM_ReadEscInfoExchange);

// The exchange the update repeats most: one 48-byte block. The write address is set again
// every few hundred blocks so that the simulated flash never fills up.
void BM_WriteDataBlockExchange(benchmark::State& state) {
    OpenedUnit unit;
    if (!unit.ready || setSystemLock(unit.connection, 1) != resultOk ||
        setEscWriteProtection(unit.connection, 0) != resultOk || eraseEscFirmware(unit.connection) != resultOk) {
        state.SkipWithError("the simulated unit could not be prepared");
        return;
    }
    std::uint8_t block[48] = {};
    std::uint64_t exchanges = 0;
    const std::uint64_t before = heapAllocationCount();
    for (auto _ : state) {
        if (exchanges % 512 == 0) {
            benchmark::DoNotOptimize(setWriteAddress(unit.connection));
            ++exchanges;
        }
        benchmark::DoNotOptimize(writeDataBlock(unit.connection, block, 12));
        ++exchanges;
    }
    reportAllocations(state, before, exchanges);
    if (!unit.sim.violationReport().empty()) state.SkipWithError("the unit saw a breach of its rules");
}
BENCHMARK(BM_WriteDataBlockExchange);

// Discovery with the unit behind N-1 other makers' devices: each is opened, asked for its
// attributes and closed before the unit is reached and identified.
void BM_Discovery(benchmark::State& state) {
    const auto interfaces = static_cast<std::size_t>(state.range(0));
    SimTransport sim;
    CountingClock clock;
    sim.logReports = false;
    clock.keepLog = false;
    for (std::size_t i = 0; i + 1 < interfaces; ++i)
        sim.addDevice(u"/dev/hidraw" + std::u16string(1, u'a' + i % 26) + std::u16string(1, u'0' + i / 26 % 10), 0x845E,
                      static_cast<std::uint16_t>(1 + i % 3));
    sim.addUnit(u"/dev/hidraw-unit");
    useHidTransport(&sim);
    useClock(&clock);
    UnitConnection connection;
    emptyConnection(connection);

    const std::uint64_t before = heapAllocationCount();
    std::uint64_t runs = 0;
    for (auto _ : state) {
        if (findAndOpenUnit(connection) != resultOk) {
            state.SkipWithError("discovery did not find the unit");
            break;
        }
        ++runs;
    }
    resetConnection(connection);
    useHidTransport(nullptr);
    useClock(nullptr);

    state.SetComplexityN(state.range(0));
    state.counters["interfaces"] = static_cast<double>(interfaces);
    state.counters["allocs_per_discovery"] =
        runs ? static_cast<double>(heapAllocationCount() - before) / static_cast<double>(runs) : 0.0;
    state.counters["per_interface"] = benchmark::Counter(
        static_cast<double>(interfaces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Discovery)->Arg(1)->Arg(16)->Arg(256)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
