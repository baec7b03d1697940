// The waiting clock: where a pause ends, how the window is served while it runs, and the
// keeper's guard against serving from inside its own serving.
#include "link/pause.h"

#include <gtest/gtest.h>

#include <functional>

#include "link/keep_alive.h"
#include "sim/simulated_time.h"

namespace {

using std::chrono::milliseconds;

// Notes the moment of each serving; may take time itself, as painting does.
class NotingKeeper final : public WindowKeeper {
public:
    explicit NotingKeeper(SimulatedTime& time) : time_(time) {}
    void serveWindowSystem() override {
        servedAt.push_back(time_.now());
        sawGuard = sawGuard || servingWindowFromWait();
        if (during) during();
        time_.advance(cost);
    }
    std::vector<SteadyTime> servedAt;
    milliseconds cost{0};
    bool sawGuard = false;
    std::function<void()> during;

private:
    SimulatedTime& time_;
};

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override { useWindowKeeper(&keeper); }
    void TearDown() override { useWindowKeeper(nullptr); }

    SimulatedTime time;
    NotingKeeper keeper{time};
};

TEST(PauseScheduleTest, APauseCountsFromTheLaterOfTheLastContactAndThePreviousPause) {
    const SteadyTime start = SteadyTime{} + std::chrono::hours(1);
    PauseSchedule schedule;
    schedule.lastContact = start;
    // A reply, then the 4000 ms after the erase and the 20 ms after the step: one after the other.
    EXPECT_EQ(schedule.deadlineFor(4000), start + milliseconds(4000));
    EXPECT_EQ(schedule.deadlineFor(20), start + milliseconds(4020));
    // The next reply came after that: the next pause counts from it.
    schedule.lastContact = start + milliseconds(4100);
    EXPECT_EQ(schedule.deadlineFor(20), start + milliseconds(4120));
}

TEST_F(WaitTest, ServesTheWindowAtLeastEveryIntervalAndEndsAtTheDeadline) {
    keeper.cost = milliseconds(3);
    const SteadyTime start = time.now();
    waitServingWindow(start + milliseconds(100), time);

    // The time spent serving lies inside the pause: it ends at its deadline, not later.
    EXPECT_EQ(time.now(), start + milliseconds(100));
    ASSERT_GE(keeper.servedAt.size(), 4u);
    EXPECT_EQ(keeper.servedAt.front(), start);
    for (std::size_t i = 1; i < keeper.servedAt.size(); ++i) {
        EXPECT_LE(keeper.servedAt[i] - keeper.servedAt[i - 1], milliseconds(keepAliveIntervalMs));
    }
    EXPECT_LT(keeper.servedAt.back(), start + milliseconds(100));
    EXPECT_TRUE(keeper.sawGuard);
    EXPECT_FALSE(servingWindowFromWait());
}

TEST_F(WaitTest, AServingThatOverrunsTheDeadlineEndsTheWaitWithoutSleeping) {
    keeper.cost = milliseconds(30);
    const SteadyTime start = time.now();
    waitServingWindow(start + milliseconds(20), time);
    EXPECT_EQ(keeper.servedAt.size(), 1u);
    EXPECT_TRUE(time.sleeps.empty());
    EXPECT_EQ(time.now(), start + milliseconds(30));
}

// Some platforms wake a sleep up to a millisecond early; that must not turn into a serving
// every time round.
class EarlyWakingTime final : public WaitTimer {
public:
    SteadyTime now() override { return time.now(); }
    void sleepUntil(SteadyTime until) override {
        ++sleeps;
        const SteadyTime early = until - std::chrono::microseconds(700);
        time.current = std::max(time.current + std::chrono::microseconds(1), early);
    }
    SimulatedTime time;
    int sleeps = 0;
};

TEST(WaitTimingTest, ASleepThatWakesEarlyDoesNotServeAgain) {
    EarlyWakingTime early;
    NotingKeeper keeper(early.time);
    useWindowKeeper(&keeper);
    const SteadyTime start = early.now();
    waitServingWindow(start + milliseconds(100), early);
    useWindowKeeper(nullptr);
    EXPECT_GE(early.now(), start + milliseconds(100));
    // One serving per interval at the most, however often the sleep came back early.
    EXPECT_LE(keeper.servedAt.size(), 100u / keepAliveIntervalMs + 1);
    EXPECT_GE(keeper.servedAt.size(), 100u / keepAliveIntervalMs);
}

TEST_F(WaitTest, APassedDeadlineNeitherServesNorSleeps) {
    waitServingWindow(time.now() - milliseconds(5), time);
    waitServingWindow(time.now(), time);
    EXPECT_TRUE(keeper.servedAt.empty());
    EXPECT_TRUE(time.sleeps.empty());
}

TEST_F(WaitTest, AWaitInsideTheServingServesNothingMore) {
    // A reply awaited from a handler that the serving ran must not serve again from within.
    int nestedServings = 0;
    keeper.during = [&] {
        const std::size_t before = keeper.servedAt.size();
        keepWindowAlive();
        nestedServings += static_cast<int>(keeper.servedAt.size() - before);
    };
    waitServingWindow(time.now() + milliseconds(50), time);
    EXPECT_FALSE(keeper.servedAt.empty());
    EXPECT_EQ(nestedServings, 0);
}

TEST(KeepAliveTest, WithoutAKeeperNothingIsServed) {
    useWindowKeeper(nullptr);
    keepWindowAlive();
    EXPECT_FALSE(servingWindowFromWait());
}

}  // namespace
