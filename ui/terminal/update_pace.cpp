/*
 * Stands between the update and the pausing clock. Each pause is passed through to inner_ and
 * added to the pauses done, and msLeft scales the fixed pauses still ahead by time elapsed over
 * time paused.
 */
#include "ui/terminal/update_pace.h"

#include <algorithm>

#include "update/update_pauses.h"

namespace {

std::uint64_t msBetween(SteadyTime from, SteadyTime to) {
    if (to <= from) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

}  // namespace

void UpdatePace::begin(std::uint32_t imageLength) {
    running_ = true;
    totalMs_ = fixedPausesOfUpdateMs(imageLength);
    pausedMs_ = 0;
    inPause_ = false;
    started_ = timer_.now();
}

void UpdatePace::end() {
    running_ = false;
    inPause_ = false;
}

std::uint32_t UpdatePace::msLeft() {
    if (!running_) return 0;
    const SteadyTime now = timer_.now();
    const std::uint64_t paused =
        pausedMs_ + (inPause_ ? std::min<std::uint64_t>(msBetween(pauseStarted_, now), pauseMs_) : 0);
    const std::uint64_t pausesLeft = totalMs_ > paused ? totalMs_ - paused : 0;
    // The commands' own time comes on top of the pauses, in about the share seen so far.
    const std::uint64_t elapsed = msBetween(started_, now);
    // For example, 10000 ms of pauses with 4000 paused in 5000 elapsed gives 6000 × 5000 / 4000 =
    // 7500 ms; before any pause has ended, the bare remainder is given.
    const std::uint64_t left = elapsed > paused && paused > 0 ? pausesLeft * elapsed / paused : pausesLeft;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(left, UINT32_MAX));
}

void UpdatePace::pause(std::uint32_t milliseconds) {
    if (running_) {
        inPause_ = true;
        pauseStarted_ = timer_.now();
        pauseMs_ = milliseconds;
        if (onPause) onPause();
    }
    inner_.pause(milliseconds);
    if (running_) {
        pausedMs_ += milliseconds;
        inPause_ = false;
    }
}
