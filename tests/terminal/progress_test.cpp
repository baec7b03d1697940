// The progress bar's lines and the time left from the update's pauses.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "sim/counting_clock.h"
#include "sim/simulated_time.h"
#include "tests/core/support/update_figures.h"
#include "ui/terminal/progress_bar.h"
#include "ui/terminal/update_pace.h"

namespace {

using std::chrono::milliseconds;

TEST(ProgressBar, OneLineShowsBarPercentBlocksAndTimeLeft) {
    EXPECT_EQ(progressBarLine(0, 0, 491, 14900), "[------------------------------]   0 %  0/491 blocks  0:15 left");
    EXPECT_EQ(progressBarLine(50, 246, 491, 4900), "[###############---------------]  50 %  246/491 blocks  0:05 left");
    EXPECT_EQ(progressBarLine(100, 491, 491, 0), "[##############################] 100 %  491/491 blocks  0:00 left");
    EXPECT_EQ(minutesAndSeconds(61499), "1:01");
    EXPECT_EQ(minutesAndSeconds(61500), "1:02");
}

// Streaming positions as the update sets them: 0 before the first block, then one per block,
// each with the blocks accepted so far.
TEST(ProgressBar, WithoutATerminalALineAtEveryTenth) {
    CountingClock clock;
    SimulatedTime time;
    UpdatePace pace(clock, time);
    std::ostringstream err;
    ProgressBar bar(err, false, pace);
    const std::uint32_t length = shippedImageLength();
    const std::uint32_t blocks = blocksFor(length);
    bar.begin(u"Firmware update in progress, please wait...", blocks);
    bar.begin(u"a second title is not shown", blocks);
    for (std::uint32_t sent = 0; sent <= blocks; ++sent) bar.show(progressAfter(sent, length), sent);
    bar.finish();
    bar.show(100, blocks);

    std::string expected = "Firmware update in progress, please wait...\n";
    for (int tenth = 0; tenth <= 10; ++tenth) {
        std::uint32_t first = 0;
        while (progressAfter(first, length) < tenth * 10) ++first;
        expected += progressLogLine(progressAfter(first, length), first, blocks) + "\n";
    }
    EXPECT_EQ(err.str(), expected);
}

// On a terminal the line is drawn over again, and only when it changes.
TEST(ProgressBar, OnATerminalTheLineIsDrawnOverWhenItChanges) {
    CountingClock clock;
    SimulatedTime time;
    UpdatePace pace(clock, time);
    std::ostringstream err;
    ProgressBar bar(err, true, pace);
    pace.begin(96);  // two blocks
    bar.begin(u"title", 2);
    bar.tick();
    bar.show(0, 0);
    bar.show(50, 1);
    bar.finish();
    const std::string line0 = progressBarLine(0, 0, 2, updatePausesMs(96));
    const std::string line1 = progressBarLine(50, 1, 2, updatePausesMs(96));
    EXPECT_EQ(err.str(), "title\n\r" + line0 + "\x1b[K\r" + line1 + "\x1b[K\n");
}

TEST(UpdatePace, TimeLeftIsThePausesToComeStretchedByTheTimeTakenSoFar) {
    CountingClock inner;
    SimulatedTime time;
    UpdatePace pace(inner, time);
    EXPECT_EQ(pace.msLeft(), 0u) << "no update, nothing left";
    const std::uint32_t length = shippedImageLength();
    pace.begin(length);
    const std::uint32_t total = updatePausesMs(length);
    EXPECT_EQ(pace.msLeft(), total);

    // Pauses that took exactly their time: what is left is the rest of the pauses.
    pace.pause(20);
    time.advance(milliseconds(20));
    EXPECT_EQ(pace.msLeft(), total - 20);
    // Inside a pause, the part of it that has passed counts.
    std::uint32_t leftInside = 0;
    inner.onPause = [&](std::uint32_t) {
        time.advance(milliseconds(1000));
        leftInside = pace.msLeft();
        time.advance(milliseconds(3000));
    };
    pace.pause(4000);
    inner.onPause = nullptr;
    EXPECT_EQ(leftInside, total - 20 - 1000);
    EXPECT_EQ(pace.msLeft(), total - 4020);
    // Commands that took as long as the pauses so far: the rest is expected to take half again.
    time.advance(milliseconds(4020 / 2));
    EXPECT_EQ(pace.msLeft(), static_cast<std::uint32_t>((total - 4020) * 3ull / 2));
    pace.end();
    EXPECT_EQ(pace.msLeft(), 0u);
}

}  // namespace
