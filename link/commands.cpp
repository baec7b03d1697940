// The nine commands: each builds its request, runs one exchange and reads its reply.
#include "link/commands.h"

#include <cstring>

#include "link/byte_order.h"

namespace {

// Bytes a command does not set go out as zeros.
void beginRequest(ReportFrame& request, std::uint8_t code, std::uint8_t lengthByte) {
    // Clearing the whole frame also removes bytes left over from an earlier use of the same
    // buffer.
    std::memset(request, 0, reportFrameSize);
    request[0] = requestReportId;
    request[1] = code;
    request[2] = lengthByte;
}

// Only the ESC commands check this; queryIdentity, readUnitInfo and setSystemLock never look at
// it.
bool isErrorReply(const ReportFrame& reply) { return reply[1] == escErrorMarker; }

// The unit's status as the result; an error reply without a status must not read as success.
CommandResult statusResult(std::uint32_t status) {
    // A status of 0x12 passes through as CommandResult 0x12, while 0 is replaced by
    // resultErrorWithoutStatus.
    return status == 0 ? resultErrorWithoutStatus : static_cast<CommandResult>(status);
}

// The status starts at byte 4: status16 reads two bytes, for readEscInfo and readEscType, and
// status32 reads four, for the other ESC commands.
CommandResult status16(const ReportFrame& reply) { return statusResult(readLe16(&reply[4])); }
CommandResult status32(const ReportFrame& reply) { return statusResult(readLe32(&reply[4])); }

// Any non-zero state goes out as 1 (5 becomes 1), so echoResult compares the reply with exactly 0
// or 1.
std::uint8_t normalisedState(std::uint32_t state) { return state != 0 ? 1 : 0; }

CommandResult echoResult(const ReportFrame& reply, std::uint8_t requested) {
    // The unit echoes the state in byte 3; any other value means the change went unconfirmed even
    // though the exchange succeeded.
    return reply[3] == requested ? resultOk : resultStateNotConfirmed;
}

// Commands whose reply only says whether the ESC took them.
CommandResult plainEscCommand(UnitConnection& connection, ReportFrame& request, std::uint32_t replyDelayMs = 0) {
    ReportFrame reply;
    // A failed exchange is returned unchanged, before the reply is read.
    const CommandResult exchanged = exchangeReports(connection, request, reply, replyDelayMs);
    if (exchanged != resultOk) return exchanged;
    return isErrorReply(reply) ? status32(reply) : resultOk;
}

}  // namespace

CommandResult queryIdentity(UnitConnection& connection, ReportFrame& reply) {
    ReportFrame request;
    beginRequest(request, command::queryIdentity, 0);
    return exchangeReports(connection, request, reply);
}

CommandResult readUnitInfo(UnitConnection& connection, std::uint32_t (&words)[3]) {
    ReportFrame request;
    ReportFrame reply;
    beginRequest(request, command::readUnitInfo, 12);
    // Length byte 12 matches the three 4-byte words read back from bytes 4 to 15.
    putLe32(&request[4], unitInfoAddress);
    const CommandResult exchanged = exchangeReports(connection, request, reply);
    if (exchanged != resultOk) return exchanged;
    // A unit command has no error reply: byte 1 is not looked at.
    for (int word = 0; word < 3; ++word) words[word] = readLe32(&reply[4 + 4 * word]);
    return resultOk;
}

CommandResult setSystemLock(UnitConnection& connection, std::uint32_t state) {
    const std::uint8_t requested = normalisedState(state);
    ReportFrame request;
    ReportFrame reply;
    beginRequest(request, command::setSystemLock, 1);
    // No error reply is checked here; only the echoed state decides the result.
    request[3] = requested;
    const CommandResult exchanged = exchangeReports(connection, request, reply);
    if (exchanged != resultOk) return exchanged;
    return echoResult(reply, requested);
}

CommandResult setEscWriteProtection(UnitConnection& connection, std::uint32_t state) {
    const std::uint8_t requested = normalisedState(state);
    ReportFrame request;
    ReportFrame reply;
    beginRequest(request, command::setEscWriteProtection, 1);
    request[3] = requested;
    const CommandResult exchanged = exchangeReports(connection, request, reply);
    if (exchanged != resultOk) return exchanged;
    // A refusal reports the ESC's status instead of an unconfirmed state.
    if (isErrorReply(reply)) return status32(reply);
    return echoResult(reply, requested);
}

CommandResult eraseEscFirmware(UnitConnection& connection) {
    ReportFrame request;
    beginRequest(request, command::eraseEscFirmware, 4);
    putLe32(&request[4], flashGuardWord);
    // The erase passes eraseReplyDelayMs, 1000 ms, to exchangeReports as its reply delay.
    return plainEscCommand(connection, request, eraseReplyDelayMs);
}

CommandResult setWriteAddress(UnitConnection& connection) {
    ReportFrame request;
    beginRequest(request, command::setWriteAddress, 9);
    // Length byte 9 covers byte 3 and the two words at bytes 4 and 8.
    request[3] = 1;
    putLe32(&request[4], 0);
    putLe32(&request[8], flashGuardWord);
    return plainEscCommand(connection, request);
}

CommandResult writeDataBlock(UnitConnection& connection, const std::uint8_t* block, std::uint32_t wordCount) {
    // Compared as words: a huge count must not wrap around when turned into bytes.
    if (!unitIsOpen(connection) || wordCount > maxBlockWords) return resultNoUnit;
    // A zero-word block may be null: nothing is copied and the length byte is 0.
    if (wordCount > 0 && block == nullptr) return resultNoUnit;
    // With at most 14 words, byteCount is at most 56: it fits the length byte, and the data ends
    // at byte 60, which is minOutputReportLength.
    const std::uint32_t byteCount = wordCount * 4;
    ReportFrame request;
    beginRequest(request, command::writeDataBlock, static_cast<std::uint8_t>(byteCount));
    if (byteCount > 0) std::memcpy(&request[4], block, byteCount);
    return plainEscCommand(connection, request);
}

CommandResult readEscInfo(UnitConnection& connection, std::uint8_t (&destination)[32]) {
    ReportFrame request;
    ReportFrame reply;
    beginRequest(request, command::readEscInfo, 8);
    putLe32(&request[4], 0x00000020);
    putLe32(&request[8], 0xFFFFFFE0);
    const CommandResult exchanged = exchangeReports(connection, request, reply);
    if (exchanged != resultOk) return exchanged;
    if (isErrorReply(reply)) return status16(reply);
    // Copies reply bytes 4 to 35.
    std::memcpy(destination, &reply[4], sizeof destination);
    return resultOk;
}

CommandResult readEscType(UnitConnection& connection, std::uint8_t (&destination)[40]) {
    ReportFrame request;
    ReportFrame reply;
    beginRequest(request, command::readEscType, 0);
    const CommandResult exchanged = exchangeReports(connection, request, reply);
    if (exchanged != resultOk) return exchanged;
    if (isErrorReply(reply)) return status16(reply);
    // Copies bytes 4 to 43, the reason minInputReportLength is 44.
    std::memcpy(destination, &reply[4], sizeof destination);
    return resultOk;
}
