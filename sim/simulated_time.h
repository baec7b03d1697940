// Time that moves only when a wait sleeps or a test moves it on, so that waits run at once
// and their timing can be checked exactly.
#pragma once

#include <chrono>
#include <vector>

#include "link/pause.h"

class SimulatedTime final : public WaitTimer {
public:
    SteadyTime now() override { return current; }
    void sleepUntil(SteadyTime until) override {
        sleeps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(until - current));
        if (until > current) current = until;
    }
    void advance(std::chrono::milliseconds by) { current += by; }

    // Well past the clock's zero, so that a schedule's empty fields lie before it.
    SteadyTime current = SteadyTime{} + std::chrono::hours(1);
    std::vector<std::chrono::milliseconds> sleeps;
};
