/*
 * Walks the node's written reports with their times in one pass. It notes the latest answer, the
 * arrival of the first and last data blocks, and the shortest gap from a block's answer to the
 * next request. The mean block-to-block time follows from these: for example, 3 blocks arriving at
 * 0 and 30 ms give 30 / 2 = 15 ms.
 */
#include "bench/unit_timeline.h"

#include <algorithm>

#include "link/commands.h"
#include "tests/hidraw/fuse_hidraw_node.h"

UnitTimeline unitTimeline(const FuseHidrawNode& node) {
    const auto reports = node.writtenReports();
    const auto times = node.reportTimes();
    const std::chrono::steady_clock::time_point none{};
    UnitTimeline timeline;
    std::chrono::steady_clock::time_point lastBlock{};
    std::size_t blocks = 0;
    for (std::size_t i = 0; i < reports.size() && i < times.size(); ++i) {
        // Any answered report, block or not, moves lastReply forward.
        if (times[i].answered != none) timeline.lastReply = times[i].answered;
        const bool block = reports[i].size() > 1 && reports[i][1] == command::writeDataBlock;
        if (!block) continue;
        if (!timeline.firstBlock) timeline.firstBlock = times[i].received;
        lastBlock = times[i].received;
        ++blocks;
        // An unanswered block, or the last recorded one, still counts towards the mean but gives
        // no pause.
        if (times[i].answered == none || i + 1 >= times.size()) continue;
        const double pause =
            std::chrono::duration<double, std::milli>(times[i + 1].received - times[i].answered).count();
        timeline.shortestPauseAfterBlockMs =
            timeline.shortestPauseAfterBlockMs ? std::min(*timeline.shortestPauseAfterBlockMs, pause) : pause;
    }
    if (blocks > 1) {
        timeline.meanBlockToBlockMs =
            std::chrono::duration<double, std::milli>(lastBlock - *timeline.firstBlock).count() / (blocks - 1);
    }
    return timeline;
}
