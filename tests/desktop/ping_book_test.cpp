// The probe's rules for judging a ping: answered in time, too late, never, or no longer
// counted because its window or the program went away within the deadline.
#include "tests/desktop/ping_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr double deadline = 1000;
constexpr unsigned long window = 0x1200007;
constexpr std::uint32_t stamp = 5000;
// Marks an event that never happens: the loop skips steps at negative times. It is also the
// expected latency of a ping that gets no answer.
constexpr double never = -1;

struct Case {
    const char* name;
    double answerAt;  // when an answer with the ping's window and stamp arrives
    double expireAt;  // when the probe looks for expired pings
    double goneAt;    // when the window is destroyed
    double finishAt;  // when the program ends
    PingOutcome outcome;
    bool failure;
};

// The ping is sent at 0, so answerAt is also the expected latency. In "answer late, after the
// probe gave up", expire at 1200 makes the ping Unanswered, and the answer at 1700 sets its
// latency to 1700 but leaves the outcome as it is. In "window gone after the deadline", windowGone
// at 1600 expires the ping first, so it ends Unanswered and not Dropped.
const Case cases[] = {
    {"answered in time", 140, 1500, never, never, PingOutcome::Answered, false},
    {"answered exactly at the deadline", 1000, 1500, never, never, PingOutcome::Answered, false},
    {"answered before the probe looked", 300, never, never, 2000, PingOutcome::Answered, false},
    {"answer late, after the probe gave up", 1700, 1200, never, never, PingOutcome::Unanswered, true},
    {"answer late, before the probe looked", 1700, never, never, never, PingOutcome::Unanswered, true},
    {"never answered", never, 1001, never, never, PingOutcome::Unanswered, true},
    {"still within the deadline when looked at", never, 999, never, never, PingOutcome::Pending, false},
    {"window gone within the deadline", never, never, 600, never, PingOutcome::Dropped, false},
    {"window gone after the deadline", never, never, 1600, never, PingOutcome::Unanswered, true},
    {"program ended within the deadline", never, never, never, 400, PingOutcome::Dropped, false},
    {"program ended after the deadline", never, never, never, 2400, PingOutcome::Unanswered, true},
};

TEST(PingBook, JudgesEachPingByWhatHappenedWithinTheDeadline) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PingBook book(deadline);
        const std::size_t index = book.sent(0, window, stamp, 0);
        // The events in the order of their times.
        enum class Event { Answer, Expire, Gone, Finish };
        struct Step {
            double at;
            Event event;
        } steps[] = {{c.answerAt, Event::Answer},
                     {c.expireAt, Event::Expire},
                     {c.goneAt, Event::Gone},
                     {c.finishAt, Event::Finish}};
        // Steps set to never sort to the front because they are negative, and the loop then skips
        // them. This leaves the real events in time order.
        std::sort(std::begin(steps), std::end(steps), [](const Step& a, const Step& b) { return a.at < b.at; });
        for (const Step& step : steps) {
            if (step.at < 0) continue;
            switch (step.event) {
                case Event::Answer:
                    EXPECT_EQ(book.answered(window, stamp, step.at), static_cast<long>(index));
                    break;
                case Event::Expire:
                    book.expire(step.at);
                    break;
                case Event::Gone:
                    book.windowGone(window, step.at);
                    break;
                case Event::Finish:
                    book.finish(step.at);
                    break;
            }
        }
        EXPECT_EQ(book.record(index).outcome, c.outcome);
        EXPECT_EQ(book.failures(), c.failure ? 1 : 0);
        // The ping was sent at 0, so the latency equals the answer's time exactly, and the exact
        // comparison of doubles holds.
        EXPECT_EQ(book.record(index).latencyMs, c.answerAt);
        EXPECT_EQ(book.maxLatencyMs(), c.answerAt);
    }
}

// One answer has the right window but a different stamp, the other the right stamp but a different
// window. Both must return -1 and leave the ping Pending.
TEST(PingBook, AnswersToOtherPingsAreNotOurs) {
    struct Answer {
        const char* name;
        unsigned long window;
        std::uint32_t stamp;
    } const others[] = {
        {"the window manager's stamp", window, stamp - 40},
        {"another window", window + 1, stamp},
    };
    for (const Answer& other : others) {
        SCOPED_TRACE(other.name);
        PingBook book(deadline);
        book.sent(0, window, stamp, 0);
        EXPECT_EQ(book.answered(other.window, other.stamp, 200), -1);
        EXPECT_EQ(book.record(0).outcome, PingOutcome::Pending);
        EXPECT_EQ(book.maxLatencyMs(), -1);
    }
}

TEST(PingBook, EachPingIsAnsweredAndExpiredOnce) {
    PingBook book(deadline);
    book.sent(0, window, stamp, 0);
    book.sent(0, window, stamp + 1, 1000);
    EXPECT_EQ(book.answered(window, stamp, 30), 0);
    // The first answer already set the latency, so this one finds no match and the latency stays
    // 30.
    EXPECT_EQ(book.answered(window, stamp, 60), -1) << "a repeated answer";
    EXPECT_EQ(book.record(0).latencyMs, 30);

    // The second ping was sent at 1000 and is past its deadline at 2100. The first was answered
    // and is left alone. At 2500 nothing is Pending, so nothing is returned.
    EXPECT_EQ(book.expire(2100), std::vector<std::size_t>{1});
    EXPECT_TRUE(book.expire(2500).empty());
    EXPECT_EQ(book.failures(), 1);
}

TEST(PingBook, AWindowGoingAwayDropsOnlyItsOwnPings) {
    PingBook book(deadline);
    const unsigned long progress = window + 10;
    book.sent(0, window, stamp, 0);
    book.sent(1, progress, stamp + 1, 0);
    // Only the ping on progress is dropped. The ping to window, answered at 700, gives target 0 a
    // latency of 700, while target 1 has no answer and keeps -1.
    book.windowGone(progress, 500);
    EXPECT_EQ(book.record(0).outcome, PingOutcome::Pending);
    EXPECT_EQ(book.record(1).outcome, PingOutcome::Dropped);
    EXPECT_EQ(book.answered(window, stamp, 700), 0);
    EXPECT_EQ(book.count(0, PingOutcome::Answered), 1);
    EXPECT_EQ(book.count(1, PingOutcome::Dropped), 1);
    EXPECT_EQ(book.maxLatencyMs(1), -1);
    EXPECT_EQ(book.maxLatencyMs(0), 700);
}

}  // namespace
