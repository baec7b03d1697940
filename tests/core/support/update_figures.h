// What a whole update amounts to, worked out from the block size, the image's length and the
// fixed pauses, so that tests state their expectations in those terms.
#pragma once

#include <cstdint>

#include "resources/resource_data.h"
#include "update/image_streaming.h"

// After the lock, the write protection, the erase (1000 ms inside, 4000 ms after, then the
// step's own 20) and the write address.
constexpr std::uint32_t pausesBeforeFirstBlockMs = 20 + 20 + 1000 + 4000 + 20 + 20;
constexpr std::uint32_t pauseAfterBlockMs = 20;
// Commands sent before the first block: lock, protection, erase, address.
constexpr std::uint32_t commandsBeforeFirstBlock = 4;

constexpr std::uint32_t blocksFor(std::uint32_t imageLength) { return (imageLength + blockBytes - 1) / blockBytes; }
constexpr std::uint32_t updatePausesMs(std::uint32_t imageLength) {
    return pausesBeforeFirstBlockMs + blocksFor(imageLength) * pauseAfterBlockMs;
}
// The bar after `blocks` blocks of an image of `imageLength` bytes.
constexpr int progressAfter(std::uint32_t blocks, std::uint32_t imageLength) {
    const std::uint64_t sent = blocks >= blocksFor(imageLength) ? imageLength : std::uint64_t{blocks} * blockBytes;
    return static_cast<int>(sent * 100 / imageLength);
}

inline std::uint32_t shippedImageLength() { return firmwareImageResource().length; }
