/*
 * Keeps every ping in a vector that only grows, so each index stays a lasting handle to its
 * record. sent appends a record. answered finds the one record an answer belongs to and fixes its
 * latency and outcome. expire, windowGone and finish move records that are still pending to
 * Unanswered or Dropped by the time the caller passes. dropPending runs expire first, so a ping
 * already past its deadline counts as a failure and not as dropped. The counting methods only read
 * the records.
 */
#include "tests/desktop/ping_book.h"

#include <algorithm>

std::size_t PingBook::sent(int target, unsigned long window, std::uint32_t stamp, double nowMs) {
    PingRecord record;
    record.target = target;
    record.window = window;
    record.stamp = stamp;
    record.sentMs = nowMs;
    records_.push_back(record);
    // The index is that of the new last element, and it stays valid because nothing is ever
    // removed.
    return records_.size() - 1;
}

long PingBook::answered(unsigned long window, std::uint32_t stamp, double nowMs) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        PingRecord& record = records_[i];
        // A latency of zero or more marks a ping already answered, so a repeated answer skips it
        // and the method returns -1. An Unanswered record still matches, so a late answer still
        // gets its latency recorded.
        if (record.window != window || record.stamp != stamp || record.latencyMs >= 0) continue;
        record.latencyMs = nowMs - record.sentMs;
        // Judged by the time the answer took, not by when the probe got round to looking.
        if (record.outcome != PingOutcome::Dropped) {
            // The test is <=, so with a deadline of 1000 and a ping sent at 0, an answer at 1000
            // is Answered and one at 1700 is Unanswered. A Dropped ping stays Dropped.
            record.outcome = record.latencyMs <= deadlineMs_ ? PingOutcome::Answered : PingOutcome::Unanswered;
        }
        return static_cast<long>(i);
    }
    return -1;
}

std::vector<std::size_t> PingBook::expire(double nowMs) {
    std::vector<std::size_t> expired;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        PingRecord& record = records_[i];
        // The test is strict, so a ping sent at 0 is still Pending at 1000 and expires at 1001.
        // Only Pending records change, so each index is returned once.
        if (record.outcome == PingOutcome::Pending && nowMs - record.sentMs > deadlineMs_) {
            record.outcome = PingOutcome::Unanswered;
            expired.push_back(i);
        }
    }
    return expired;
}

void PingBook::dropPending(unsigned long window, bool anyWindow, double nowMs) {
    // Whatever passed its deadline before the end is unanswered, not dropped.
    expire(nowMs);
    for (PingRecord& record : records_) {
        if (record.outcome == PingOutcome::Pending && (anyWindow || record.window == window)) {
            record.outcome = PingOutcome::Dropped;
        }
    }
}

void PingBook::windowGone(unsigned long window, double nowMs) { dropPending(window, false, nowMs); }

void PingBook::finish(double nowMs) { dropPending(0, true, nowMs); }

int PingBook::failures() const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [](const PingRecord& record) {
        return record.outcome == PingOutcome::Unanswered;
    }));
}

int PingBook::count(int target, PingOutcome outcome) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const PingRecord& record) {
        return record.target == target && record.outcome == outcome;
    }));
}

double PingBook::maxLatencyMs() const {
    double longest = -1;
    // Unanswered records keep a latency of -1, so the result stays -1 until some ping is answered.
    for (const PingRecord& record : records_) longest = std::max(longest, record.latencyMs);
    return longest;
}

double PingBook::maxLatencyMs(int target) const {
    double longest = -1;
    for (const PingRecord& record : records_) {
        if (record.target == target) longest = std::max(longest, record.latencyMs);
    }
    return longest;
}
