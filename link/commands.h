// The nine commands of the programming unit, each one exchange. Every operation takes the
// connection record and returns a CommandResult.
#pragma once

#include <cstdint>

#include "link/report_exchange.h"
#include "link/unit_connection.h"

namespace command {
constexpr std::uint8_t queryIdentity = 0x08;
constexpr std::uint8_t readUnitInfo = 0x0A;
constexpr std::uint8_t setSystemLock = 0x0B;
constexpr std::uint8_t writeDataBlock = 0x1B;
constexpr std::uint8_t readEscInfo = 0x1D;
constexpr std::uint8_t eraseEscFirmware = 0x1E;
constexpr std::uint8_t setWriteAddress = 0x1F;
constexpr std::uint8_t setEscWriteProtection = 0x20;
constexpr std::uint8_t readEscType = 0x22;
}  // namespace command

constexpr std::uint8_t escErrorMarker = 0xFF;
constexpr std::uint32_t flashGuardWord = 0x5A3C96E1;
constexpr std::uint32_t unitInfoAddress = 0x0801FC00;
constexpr std::uint32_t maxBlockWords = 14;
constexpr std::uint32_t eraseReplyDelayMs = 1000;

// Every request and reply starts with the report id, the command and two bytes of its own.
constexpr std::uint32_t frameHeaderBytes = 4;
constexpr std::uint32_t escInfoBlockBytes = 32;
constexpr std::uint32_t escTypeBlockBytes = 40;
// The shortest reports that carry every command whole: the longest request is a block of
// maxBlockWords words, the longest reply the ESC type block. A unit with shorter reports would
// have the tail of each block cut off, or its ESC type read as zeros: it is refused.
constexpr std::uint32_t minOutputReportLength = frameHeaderBytes + maxBlockWords * 4;
constexpr std::uint32_t minInputReportLength = frameHeaderBytes + escTypeBlockBytes;

// Sends the identity request; the reply is left in `reply` for identifyUnit to read.
CommandResult queryIdentity(UnitConnection& connection, ReportFrame& reply);
CommandResult readUnitInfo(UnitConnection& connection, std::uint32_t (&words)[3]);
CommandResult setSystemLock(UnitConnection& connection, std::uint32_t state);
CommandResult setEscWriteProtection(UnitConnection& connection, std::uint32_t state);
CommandResult eraseEscFirmware(UnitConnection& connection);
CommandResult setWriteAddress(UnitConnection& connection);
CommandResult writeDataBlock(UnitConnection& connection, const std::uint8_t* block, std::uint32_t wordCount);
CommandResult readEscInfo(UnitConnection& connection, std::uint8_t (&destination)[32]);
CommandResult readEscType(UnitConnection& connection, std::uint8_t (&destination)[40]);
