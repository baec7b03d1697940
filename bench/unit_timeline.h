// What a unit saw of an update over time, from what its node recorded: the shortest time it had
// between the reply to a block and the next request (the pause the update keeps after every
// block), when the first block reached it, how long from one block to the next on average, and
// when it gave its last reply.
#pragma once

#include <chrono>
#include <optional>

class FuseHidrawNode;

struct UnitTimeline {
    // None where no block was answered and followed by another request.
    std::optional<double> shortestPauseAfterBlockMs;
    std::optional<std::chrono::steady_clock::time_point> firstBlock;
    // From the first block's arrival to the last one's, over the blocks in between; 0 with one block.
    double meanBlockToBlockMs = 0;
    std::optional<std::chrono::steady_clock::time_point> lastReply;
};

UnitTimeline unitTimeline(const FuseHidrawNode& node);
