// How long the update in hand still takes. The update is paced by its fixed pauses, so the
// clock through which they pass counts them: what is left of them, stretched by however much
// longer than its pauses the update has taken so far, is the time left.
#pragma once

#include <cstdint>
#include <functional>

#include "link/pause.h"

class UpdatePace final : public Clock {
public:
    // `inner` does the pausing (the waiting clock, or a test's); `timer` tells the time.
    UpdatePace(Clock& inner, WaitTimer& timer) : inner_(inner), timer_(timer) {}

    // The update of an image of `imageLength` bytes begins now (its commands are about to go).
    void begin(std::uint32_t imageLength);
    void end();
    bool running() const { return running_; }
    std::uint32_t msLeft();

    void pause(std::uint32_t milliseconds) override;
    // Called as each pause begins, while an update runs.
    std::function<void()> onPause;

private:
    Clock& inner_;
    WaitTimer& timer_;
    bool running_ = false;
    std::uint64_t totalMs_ = 0;
    std::uint64_t pausedMs_ = 0;  // pauses that have ended
    SteadyTime started_{};
    bool inPause_ = false;
    SteadyTime pauseStarted_{};
    std::uint32_t pauseMs_ = 0;
};
