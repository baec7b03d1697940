// The shortest time a unit had between the reply to a block and the next request, from what
// its node recorded: the pause the update keeps after every block, as the unit saw it.
#pragma once

#include <optional>

class FuseHidrawNode;

// In milliseconds; none where no block was answered and followed by another request.
std::optional<double> shortestPauseAfterBlock(const FuseHidrawNode& node);
