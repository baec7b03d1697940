// A clock that never sleeps: it records every pause in order so that tests and benchmarks can
// check the pacing of an update without waiting for it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "link/pause.h"

class CountingClock : public Clock {
public:
    void pause(std::uint32_t milliseconds) override;

    // Every pause asked for, in order (only while keepLog is set; the count and the total are
    // always kept). Switch keepLog off where a long run must not grow the list.
    std::vector<std::uint32_t> pauses;
    bool keepLog = true;
    std::uint64_t pauseCount = 0;
    std::uint64_t totalMs = 0;

    // Called with each pause after it has been recorded, e.g. to pull a unit out mid-update.
    std::function<void(std::uint32_t milliseconds)> onPause;

    void clear();
};

// Installs a clock for the lifetime of this object; afterwards the real sleeping clock is back.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
