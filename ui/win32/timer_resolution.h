// Windows wakes a sleeping thread on its timer tick, every 15.6 ms unless a program asks for a
// finer one: each 20 ms pause of the update would last about 31 ms, and so would the 20 ms
// slices of the reply waits. While this object lives the program asks for a 1 ms tick, which
// every kind of wait follows (the pauses' sleeps and the waits on the unit's transfers alike).
#pragma once

class FineTimerResolution {
public:
    FineTimerResolution();
    ~FineTimerResolution();
    FineTimerResolution(const FineTimerResolution&) = delete;
    FineTimerResolution& operator=(const FineTimerResolution&) = delete;

    // Whether the system granted the 1 ms tick.
    bool active() const { return active_; }

private:
    bool active_;
};
