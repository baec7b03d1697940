/*
 * Sends the image to the unit in blocks of blockBytes through writeDataBlock on unitConnection.
 * After each accepted block it counts the block, reports the count and a percentage to progress,
 * then waits afterBlockMs. The first failing block stops the stream, keeps the system error and
 * ends progress.
 */
#include "update/image_streaming.h"

#include <cstring>

#include "link/commands.h"
#include "link/pause.h"
#include "update/update_pauses.h"

namespace {

constexpr std::uint32_t wordBytes = 4;
constexpr std::uint32_t fullBlockWords = blockBytes / wordBytes;

}  // namespace

CommandResult streamImage(const FirmwareImage& image, UpdateProgress& progress, std::uint32_t& lastError,
                          std::uint32_t* blocksSent) {
    std::uint32_t sentBlocks = 0;
    if (blocksSent != nullptr) *blocksSent = 0;
    progress.begin(imageBlocks(image.length));

    std::uint32_t remaining = image.length;
    const std::uint8_t* position = image.data;
    while (remaining != 0) {
        CommandResult result;
        if (remaining >= blockBytes) {
            // Full blocks go straight from the image.
            result = writeDataBlock(unitConnection, position, fullBlockWords);
            remaining -= blockBytes;
            position += blockBytes;
        } else {
            // The short last block is padded with erased-flash bytes.
            std::uint8_t lastBlock[blockBytes];
            std::memset(lastBlock, 0xFF, sizeof lastBlock);
            std::memcpy(lastBlock, position, remaining);
            result = writeDataBlock(unitConnection, lastBlock, remaining / wordBytes);
            remaining = 0;
        }
        if (result != resultOk) {
            // Read before progress.end(), so nothing that call does can change the error that is
            // kept.
            lastError = lastSystemError();
            progress.end();
            return result;
        }

        ++sentBlocks;
        // Updated after each success, so a later failure leaves the count of blocks the unit
        // accepted.
        if (blocksSent != nullptr) *blocksSent = sentBlocks;
        // Continuing the example, after the second block 96 * 100 / 100 gives 96 percent; the
        // product is taken in 64 bits so it cannot overflow.
        const auto sent = static_cast<std::uint64_t>(image.length - remaining);
        progress.blockSent(sentBlocks, static_cast<int>(sent * 100 / image.length));

        pauseMs(updatePause::afterBlockMs);
    }

    progress.end();
    return resultOk;
}
