/*
 * Walks the node's written reports alongside their recorded times. For each data-block request
 * that was answered, it measures the milliseconds from that answer to the arrival of the next
 * request and keeps the smallest.
 */
#include "bench/block_pauses.h"

#include <algorithm>
#include <chrono>

#include "link/commands.h"
#include "tests/hidraw/fuse_hidraw_node.h"

std::optional<double> shortestPauseAfterBlock(const FuseHidrawNode& node) {
    const auto reports = node.writtenReports();
    const auto times = node.reportTimes();
    std::optional<double> shortest;
    // Stops one short of the end of both vectors, so that entry i + 1 always exists.
    for (std::size_t i = 0; i + 1 < reports.size() && i + 1 < times.size(); ++i) {
        const bool block = reports[i].size() > 1 && reports[i][1] == command::writeDataBlock;
        // A default time_point means that request got no answer.
        if (!block || times[i].answered == std::chrono::steady_clock::time_point{}) continue;
        const double pause =
            std::chrono::duration<double, std::milli>(times[i + 1].received - times[i].answered).count();
        shortest = shortest ? std::min(*shortest, pause) : pause;
    }
    return shortest;
}
