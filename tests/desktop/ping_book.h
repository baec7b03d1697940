// The record of the liveness pings that the probe sends: to which window, when, whether and
// how fast each was answered. Knows nothing of X, so its rules are tested on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PingOutcome {
    Pending,     // sent, no answer yet, still within the deadline
    Answered,    // answered within the deadline
    Unanswered,  // the deadline passed without an answer (an answer may still come late)
    Dropped,     // the window or the program went away while the ping was within its deadline
};

struct PingRecord {
    int target = 0;  // which of the watched titles the window carries
    unsigned long window = 0;
    std::uint32_t stamp = 0;
    double sentMs = 0;
    double latencyMs = -1;  // set once an answer has come, late ones included
    PingOutcome outcome = PingOutcome::Pending;
};

class PingBook {
public:
    explicit PingBook(double deadlineMs) : deadlineMs_(deadlineMs) {}

    // Records a ping; its stamp must differ from every earlier one. Returns its index.
    std::size_t sent(int target, unsigned long window, std::uint32_t stamp, double nowMs);
    // An answer carrying a window and a stamp. Returns the index of the ping it answers, or -1
    // for an answer to somebody else's ping (the window manager pings too).
    long answered(unsigned long window, std::uint32_t stamp, double nowMs);
    // Pings whose deadline has passed without an answer become unanswered; returns their
    // indices, each once.
    std::vector<std::size_t> expire(double nowMs);
    // The window has gone: its pings still within their deadline no longer count.
    void windowGone(unsigned long window, double nowMs);
    // The program has ended: every ping still within its deadline no longer counts.
    void finish(double nowMs);

    const std::vector<PingRecord>& records() const { return records_; }
    const PingRecord& record(std::size_t index) const { return records_[index]; }
    // Pings that failed: unanswered, or answered after the deadline.
    int failures() const;
    int count(int target, PingOutcome outcome) const;
    // The longest time any answer took, late ones included; -1 before any answer.
    double maxLatencyMs() const;
    double maxLatencyMs(int target) const;

private:
    void dropPending(unsigned long window, bool anyWindow, double nowMs);

    double deadlineMs_;
    std::vector<PingRecord> records_;
};
