// Sending the image block by block under a progress window.
#pragma once

#include <cstdint>

#include "link/unit_connection.h"
#include "update/firmware_image.h"

constexpr std::uint32_t blockBytes = 48;
constexpr std::int32_t progressWindowWidth = 400;
constexpr std::int32_t progressWindowHeight = 50;

// Sends the image; on a failure `lastError` is the system's error right after the failing block.
// `blocksSent`, when given, counts the blocks the unit accepted.
CommandResult streamImage(const FirmwareImage& image, std::uint32_t& lastError, std::uint32_t* blocksSent = nullptr);
