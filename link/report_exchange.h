// The one-request, one-reply exchange that every command uses.
#pragma once

#include <cstdint>

#include "link/unit_connection.h"

using ReportFrame = std::uint8_t[reportFrameSize];

// A report length the frames can carry; 0 would move no report at all.
constexpr bool fitsReportFrame(std::uint32_t length) { return length > 0 && length <= reportFrameSize; }

// Every input report already waiting is dropped first. Then one write of outputReportLength bytes, then, after
// replyDelayMs (the erase needs one), one read of inputReportLength bytes into `reply`, whose byte 0 is set to 2 and
// the rest zeroed first. Result 0, -1 (no unit or unusable lengths), -2 or -3.
CommandResult exchangeReports(UnitConnection& connection, ReportFrame& request, ReportFrame& reply,
                              std::uint32_t replyDelayMs = 0);
