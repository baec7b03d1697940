// Sending the image block by block, telling the front end how far it has gone.
#pragma once

#include <cstdint>

#include "link/unit_connection.h"
#include "update/firmware_image.h"
#include "update/update_progress.h"

constexpr std::uint32_t blockBytes = 48;

// The blocks an image of `imageLength` bytes goes in, the last one padded.
constexpr std::uint32_t imageBlocks(std::uint32_t imageLength) { return (imageLength + blockBytes - 1) / blockBytes; }

// Sends the image; on a failure `lastError` is the system's error right after the failing block,
// read before `progress` hears of the end. `blocksSent`, when given, counts the blocks the unit
// accepted.
CommandResult streamImage(const FirmwareImage& image, UpdateProgress& progress, std::uint32_t& lastError,
                          std::uint32_t* blocksSent = nullptr);
