// Fixed pauses pace the update. They go through this clock so that tests can count them
// instead of waiting.
#pragma once

#include <chrono>
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual void pause(std::uint32_t milliseconds) = 0;
};

// The clock in use; the waiting clock below unless a test or the demo replaces it.
void useClock(Clock* clock);
// Pauses the calling thread for the given milliseconds through the clock in use.
void pauseMs(std::uint32_t milliseconds);
// Marks that a report has just gone to the unit or come from it; the next pause counts from
// this moment, so the time the program spends after a reply lies inside the pause.
void noteUnitContact();

// The real clock: a pause is a deadline, not a sleep. It ends its length after the later of
// the unit's last contact and the previous pause's end, however long the program took in
// between, and the window system is served while it runs.
Clock& waitingClock();

using SteadyTime = std::chrono::steady_clock::time_point;

// Where each pause ends; the waiting clock keeps one.
struct PauseSchedule {
    SteadyTime lastContact{};
    SteadyTime lastDeadline{};
    SteadyTime deadlineFor(std::uint32_t milliseconds);
};

// The time and the sleeping under a wait; tests put a simulated one in.
class WaitTimer {
public:
    virtual ~WaitTimer() = default;
    virtual SteadyTime now() = 0;
    virtual void sleepUntil(SteadyTime until) = 0;
};

// The steady clock and the thread's own sleep.
WaitTimer& steadyTimer();

// Waits until the deadline, serving the window system at least every keepAliveIntervalMs and
// not once the deadline has passed.
void waitServingWindow(SteadyTime deadline, WaitTimer& timer);
