// The clock behind the update's fixed pauses: the real one sleeps the calling thread.
#include "link/pause.h"

#include <chrono>
#include <thread>

namespace {

class SleepingClock : public Clock {
public:
    void pause(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

SleepingClock sleepingClock;
Clock* currentClock = &sleepingClock;

}  // namespace

// A null clock puts the sleeping one back.
void useClock(Clock* clock) { currentClock = clock ? clock : &sleepingClock; }

void pauseMs(std::uint32_t milliseconds) { currentClock->pause(milliseconds); }
