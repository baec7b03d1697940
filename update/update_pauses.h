// The fixed pauses that pace an update, and what they add up to: the procedure and the
// streaming wait these, and a front end can tell from them how long an update still takes.
#pragma once

#include <cstdint>

#include "link/commands.h"
#include "update/image_streaming.h"

namespace updatePause {
// After each command step that succeeded, and after each block.
constexpr std::uint32_t afterStepMs = 20;
constexpr std::uint32_t afterBlockMs = 20;
// The ESC needs this long after an erase, whatever it answered.
constexpr std::uint32_t afterEraseMs = 4000;
}  // namespace updatePause

// Every fixed pause of a successful update of an image of `imageLength` bytes: the four steps
// before the first block (with the erase's own wait for its reply) and one pause per block.
constexpr std::uint32_t fixedPausesOfUpdateMs(std::uint32_t imageLength) {
    const std::uint32_t blocks = imageBlocks(imageLength);
    return 4 * updatePause::afterStepMs + eraseReplyDelayMs + updatePause::afterEraseMs +
           blocks * updatePause::afterBlockMs;
}
