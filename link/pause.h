// Fixed pauses pace the update. They go through this clock so that tests can count them
// instead of waiting.
#pragma once

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual void pause(std::uint32_t milliseconds) = 0;
};

// The clock in use; a real sleeping clock unless a test or the demo replaces it.
void useClock(Clock* clock);
// Pauses the calling thread for the given milliseconds through the clock in use.
void pauseMs(std::uint32_t milliseconds);
