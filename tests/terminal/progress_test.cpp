// The progress bar's lines, the time left from the update's pauses, and the summary line.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>

#include "sim/counting_clock.h"
#include "sim/simulated_time.h"
#include "tests/core/support/update_figures.h"
#include "ui/terminal/progress_bar.h"
#include "ui/terminal/summary_line.h"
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

// Streaming positions as the update sets them: 0 before the first block, then one per block.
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
    for (std::uint32_t sent = 0; sent <= blocks; ++sent) bar.show(progressAfter(sent, length));
    bar.finish();
    bar.show(100);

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
    bar.show(0);
    bar.show(50);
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

TEST(SummaryLine, OneLineWithTimeUnitVersionsAndResult) {
    UpdateRecord ok{0, "TUNE-CUBE", "2.3", "1.5", "2.0", true, ""};
    const std::regex okLine(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4} unit=TUNE-CUBE unit-version=2\.3 esc-before=1\.5 esc-after=2\.0 result=ok)");
    EXPECT_TRUE(std::regex_match(summaryLine(ok), okLine)) << summaryLine(ok);

    UpdateRecord failed{0, "TUNEPUCK", "1.2", "----------", "", false, "0xfffffffd-0x0000001f"};
    const std::string line = summaryLine(failed);
    EXPECT_EQ(line.substr(line.find(" unit=")),
              " unit=TUNEPUCK unit-version=1.2 esc-before=---------- esc-after=unknown result=failed "
              "error=0xfffffffd-0x0000001f");
    failed.errorCodes.clear();
    EXPECT_EQ(summaryLine(failed).substr(summaryLine(failed).size() - 14), " result=failed");
}

TEST(SummaryLine, ErrorCodesAreTakenFromTheEndOfTheBoxText) {
    const struct {
        std::string text;
        std::string codes;
    } cases[] = {
        {"Error.\nThe system shows following errorcode: 0xfffffffe-0x0000001f", "0xfffffffe-0x0000001f"},
        {"Fehler.\nDas System meldet Fehlercode 0x0000065b-0x00000002\n", "0x0000065b-0x00000002"},
        {"The firmware image inside this program is damaged. Update cancelled.", ""},
        {"0xfffffffe-0x0000001", ""},
        {"x 0xfffffffe-0x000000g1", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(errorCodesOf(c.text), c.codes) << c.text;
}

}  // namespace
