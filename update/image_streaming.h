// Sending the image block by block under a progress window.
#pragma once

#include <cstdint>

#include "link/unit_connection.h"
#include "update/firmware_image.h"

constexpr std::uint32_t blockBytes = 48;
constexpr std::int32_t progressWindowWidth = 400;
constexpr std::int32_t progressWindowHeight = 50;

CommandResult streamImage(const FirmwareImage& image, std::uint32_t& lastError);
