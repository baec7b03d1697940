// The clock behind the update's fixed pauses.
#include "link/pause.h"

#include <algorithm>
#include <thread>

#include "link/keep_alive.h"

namespace {

class SteadyTimer final : public WaitTimer {
public:
    SteadyTime now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(SteadyTime until) override { std::this_thread::sleep_until(until); }
};

class WaitingClock final : public Clock {
public:
    void pause(std::uint32_t milliseconds) override { waitServingWindow(schedule.deadlineFor(milliseconds), timer); }
    PauseSchedule schedule;
    SteadyTimer timer;
};

WaitingClock realClock;
Clock* currentClock = &realClock;

}  // namespace

SteadyTime PauseSchedule::deadlineFor(std::uint32_t milliseconds) {
    lastDeadline = std::max(lastContact, lastDeadline) + std::chrono::milliseconds(milliseconds);
    return lastDeadline;
}

void waitServingWindow(SteadyTime deadline, WaitTimer& timer) {
    const auto interval = std::chrono::milliseconds(keepAliveIntervalMs);
    SteadyTime nextServing = timer.now();
    for (SteadyTime now = nextServing; now < deadline; now = timer.now()) {
        // Served at most once an interval: a sleep that wakes a little early (some platforms
        // round it down to whole milliseconds) sleeps again rather than serving again.
        if (now >= nextServing) {
            nextServing = now + interval;
            keepWindowAlive();
            if (timer.now() >= deadline) break;
        }
        timer.sleepUntil(std::min(deadline, nextServing));
    }
}

// A null clock puts the waiting one back.
void useClock(Clock* clock) { currentClock = clock ? clock : &realClock; }

void pauseMs(std::uint32_t milliseconds) { currentClock->pause(milliseconds); }

void noteUnitContact() { realClock.schedule.lastContact = std::chrono::steady_clock::now(); }

Clock& waitingClock() { return realClock; }

WaitTimer& steadyTimer() { return realClock.timer; }
