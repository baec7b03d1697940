// The recording clock for tests and benchmarks.
#include "sim/counting_clock.h"

// Records instead of sleeping. The count and the total grow even with keepLog off, and onPause
// sees each pause only after it is recorded.
void CountingClock::pause(std::uint32_t milliseconds) {
    ++pauseCount;
    totalMs += milliseconds;
    if (keepLog) pauses.push_back(milliseconds);
    if (onPause) onPause(milliseconds);
}

// Empties the records but leaves keepLog and onPause as they were set.
void CountingClock::clear() {
    pauses.clear();
    pauseCount = 0;
    totalMs = 0;
}

ScopedClock::ScopedClock(Clock& clock) { useClock(&clock); }

ScopedClock::~ScopedClock() { useClock(nullptr); }
