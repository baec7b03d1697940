// The simulated programming unit: its replies, its rules and its faults.
#include "sim/simulated_unit.h"

#include <algorithm>
#include <cstdio>

namespace {

// The unit's own view of the wire, written apart from the link's constants and byte helpers so
// that it checks the link instead of mirroring it.
constexpr std::uint8_t cmdQueryIdentity = 0x08;
constexpr std::uint8_t cmdReadUnitInfo = 0x0A;
constexpr std::uint8_t cmdSetSystemLock = 0x0B;
constexpr std::uint8_t cmdWriteDataBlock = 0x1B;
constexpr std::uint8_t cmdReadEscInfo = 0x1D;
constexpr std::uint8_t cmdEraseEscFirmware = 0x1E;
constexpr std::uint8_t cmdSetWriteAddress = 0x1F;
constexpr std::uint8_t cmdSetEscWriteProtection = 0x20;
constexpr std::uint8_t cmdReadEscType = 0x22;

// Required as the erase request's word and as the write-address request's second word; any other
// value is refused.
constexpr std::uint32_t guardWord = 0x5A3C96E1;
// The only address at which a unit-info read is answered.
constexpr std::uint32_t unitMemoryAddress = 0x0801FC00;
// Data blocks must be whole 4-byte words and no longer than this.
constexpr std::uint32_t largestBlockBytes = 56;

// Least significant byte first: 0x1234 is stored as 0x34 then 0x12.
void putLe16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

// Same order for four bytes: 0x11223344 is stored as 0x44, 0x33, 0x22, 0x11.
void putLe32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The inverse of putLe32.
std::uint32_t readLe32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Formats a command for violation text, e.g. 0x1B as "0x1B".
std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Commands that go on to the ESC. answer refuses them unless modeByte is 0 and escLinkState is 3.
bool isEscCommand(std::uint8_t command) {
    switch (command) {
        case cmdWriteDataBlock:
        case cmdReadEscInfo:
        case cmdEraseEscFirmware:
        case cmdSetWriteAddress:
        case cmdSetEscWriteProtection:
        case cmdReadEscType:
            return true;
        default:
            return false;
    }
}

}  // namespace

// A fault keyed on a command, with no block. matchFault counts that command's requests and fires
// at the occurrence-th.
SimFault SimFault::at(SimFaultKind kind, std::uint8_t command, std::uint32_t occurrence) {
    SimFault fault;
    fault.kind = kind;
    fault.command = command;
    fault.occurrence = occurrence;
    return fault;
}

// Counts data blocks from 1 since the latest write address. A block of 0 would leave the fault
// matched by command and occurrence instead.
SimFault SimFault::atBlock(SimFaultKind kind, std::uint32_t block) {
    SimFault fault;
    fault.kind = kind;
    fault.command = cmdWriteDataBlock;
    fault.block = block;
    return fault;
}

// The unit turns the request down: marker byte 0xFF, this status at bytes 4 to 7, and no state
// change.
SimFault SimFault::errorAt(std::uint8_t command, std::uint32_t status, std::uint32_t occurrence) {
    SimFault fault = at(SimFaultKind::errorReply, command, occurrence);
    fault.status = status;
    return fault;
}

SimFault SimFault::errorAtBlock(std::uint32_t block, std::uint32_t status) {
    SimFault fault = atBlock(SimFaultKind::errorReply, block);
    fault.status = status;
    return fault;
}

// The filler wraps per byte: offset 0 holds 7, offset 1 holds 38, offset 9 holds 286 mod 256 = 30.
// Version and type fields are then written over the info and type fillers.
SimulatedUnit::SimulatedUnit(const SimUnitConfig& config) : config_(config) {
    // An old firmware fills the flash; filler patterns make verbatim copies of the blocks visible.
    flash_.resize(config_.flashCapacity);
    for (std::size_t i = 0; i < flash_.size(); ++i) flash_[i] = static_cast<std::uint8_t>(i * 31 + 7);
    for (std::size_t i = 0; i < escInfoBlock_.size(); ++i) escInfoBlock_[i] = static_cast<std::uint8_t>(0x40 + i);
    for (std::size_t i = 0; i < escTypeBlock_.size(); ++i) escTypeBlock_[i] = static_cast<std::uint8_t>(0x80 + i);
    putLe16(&escInfoBlock_[4], config_.escFirmwareVersion);
    putLe32(&escTypeBlock_[0], config_.escTypeCode);
    putLe32(&escTypeBlock_[4], config_.escBootloaderVersion);
    faults_.reserve(8);
}

// Armed with no requests seen and not fired. Each fault fires at most once and stays in the list
// until clearFaults.
void SimulatedUnit::addFault(const SimFault& fault) { faults_.push_back({fault, 0, false}); }

void SimulatedUnit::clearFaults() { faults_.clear(); }

// Resets to power-on state: lock off, ESC flash protected, not erased, no write address, no reply
// owed, counts zeroed. The flash, writeOffset_, blocksWritten_, the info block and the armed
// faults with their counts carry over, so writtenImage still shows earlier writes.
void SimulatedUnit::powerCycle() {
    systemLocked_ = false;
    escWriteProtected_ = true;
    escErased_ = false;
    writeAddressSet_ = false;
    blocksSinceAddress_ = 0;
    requestCounts_.fill(0);
    replyPending_ = false;
    replyFault_.reset();
}

// Writes bytes 4 and 5 of the info block, the same field that erase sets to 0xFFFF.
void SimulatedUnit::setEscFirmwareVersion(std::uint16_t version) { putLe16(&escInfoBlock_[4], version); }

// The bytes written from offset 0 since the latest erase or write address; empty before any block
// lands.
std::vector<std::uint8_t> SimulatedUnit::writtenImage() const {
    return std::vector<std::uint8_t>(flash_.begin(), flash_.begin() + writeOffset_);
}

// Example: two faults on command 0x1B, both at occurrence 2. On the second request both match and
// the first fires; the other's seen is already 2, so on the third request it reaches 3 and fires.
const SimFault* SimulatedUnit::matchFault(std::uint8_t command) {
    // Every armed fault counts this request, also when an earlier one fires on it, so that
    // each fires at its own occurrence; of two due at once, the later waits for the next one.
    const SimFault* firing = nullptr;
    for (ArmedFault& armed : faults_) {
        if (armed.fired) continue;
        const SimFault& fault = armed.fault;
        bool matches = false;
        // Block faults ignore seen. blocksSinceAddress_ has not yet moved for this request, so
        // block 3 matches the third block after the write address.
        if (fault.block != 0) {
            matches = command == cmdWriteDataBlock && blocksSinceAddress_ + 1 == fault.block;
        } else if (command == fault.command) {
            matches = ++armed.seen >= fault.occurrence;
        }
        if (matches && firing == nullptr) {
            armed.fired = true;
            firing = &fault;
        }
    }
    return firing;
}

// Order matters: the length check, then faults that stop the request, then counting, then the
// answer, then faults that only spoil the read.
SimIoOutcome SimulatedUnit::receiveRequest(const std::uint8_t* report, std::uint32_t length) {
    // A real unit's driver refuses a report that is not exactly one output report long.
    if (length != config_.outputReportLength) {
        note("request of " + std::to_string(length) + " bytes; the unit's output reports have " +
             std::to_string(config_.outputReportLength));
        return {false, simError::invalidArgument, false};
    }
    // A report shorter than 2 bytes is treated as command 0.
    const std::uint8_t command = length >= 2 ? report[1] : 0;
    const SimFault* fault = matchFault(command);
    // writeFails and unplugAtRequest end here: the request is uncounted, no reply is owed and no
    // state changes. An unplug also tells the transport to mark the interface gone.
    if (fault != nullptr && fault->kind == SimFaultKind::writeFails)
        return {false, fault->errorCode != 0 ? fault->errorCode : simError::ioFailed, false};
    if (fault != nullptr && fault->kind == SimFaultKind::unplugAtRequest) return {false, simError::deviceGone, true};

    ++requestCounts_[command];
    // The reply prepared below overwrites the unread one.
    if (replyPending_) note("request " + hexByte(command) + " written while the previous reply was still unread");

    if (fault != nullptr && fault->kind == SimFaultKind::errorReply) {
        // The unit turns the request down and changes nothing.
        beginReply(command);
        putErrorReply(fault->status);
    } else if (fault != nullptr && fault->kind == SimFaultKind::wrongEcho) {
        // The state did not take: the echo shows the other one.
        beginReply(command);
        // Requesting state 1 echoes 0; state 0, or a report too short for byte 3, echoes 1. Lock
        // and protection stay unchanged.
        reply_[3] = length > 3 && report[3] != 0 ? 0 : 1;
    } else {
        // The unit sees no more than the report carried: bytes past its end read as zero.
        std::array<std::uint8_t, 64> request{};
        std::copy(report, report + std::min<std::size_t>(length, request.size()), request.begin());
        // answer gets the true length, so its length checks see the report as sent while its fixed
        // offsets stay inside the buffer.
        answer(request.data(), length);
        // errorMarker lets the request take effect but marks the reply as an error.
        if (fault != nullptr && fault->kind == SimFaultKind::errorMarker) reply_[1] = 0xFF;
    }
    // For these faults the request was answered and its state changes made; only the next read of
    // the reply fails.
    if (fault != nullptr && (fault->kind == SimFaultKind::readFails || fault->kind == SimFaultKind::noReply ||
                             fault->kind == SimFaultKind::unplugAtReply))
        replyFault_ = *fault;
    return {};
}

// A stored reply fault is used once and also drops the reply. noReply reads as a timeout,
// unplugAtReply asks the transport to mark the interface gone, and readFails uses its errorCode or
// ioFailed.
SimIoOutcome SimulatedUnit::sendReply(std::uint8_t* report, std::uint32_t length) {
    if (replyFault_) {
        const SimFault fault = *replyFault_;
        replyFault_.reset();
        replyPending_ = false;
        switch (fault.kind) {
            case SimFaultKind::noReply:
                return {false, simError::timedOut, false};
            case SimFaultKind::unplugAtReply:
                return {false, simError::deviceGone, true};
            default:
                return {false, fault.errorCode != 0 ? fault.errorCode : simError::ioFailed, false};
        }
    }
    if (!replyPending_) {
        // Nothing to answer: a real read would wait until the bounded wait runs out.
        note("reply read without a request");
        return {false, simError::timedOut, false};
    }
    // No more than the caller's length, the unit's input report length, or the reply buffer.
    const std::uint32_t count =
        std::min({length, config_.inputReportLength, static_cast<std::uint32_t>(reply_.size())});
    std::copy(reply_.begin(), reply_.begin() + count, report);
    replyPending_ = false;
    return {};
}

void SimulatedUnit::note(const std::string& why) { violations.push_back(why); }

// Records the violation and answers with the error marker and simRefusedStatus, leaving state
// unchanged.
void SimulatedUnit::refuse(const std::string& why) {
    note(why);
    putErrorReply(simRefusedStatus);
}

// Report id 2 and the echoed command, zeros after; the reply is owed from here until read.
void SimulatedUnit::beginReply(std::uint8_t command) {
    reply_.fill(0);
    reply_[0] = 2;
    reply_[1] = command;
    replyPending_ = true;
}

void SimulatedUnit::putErrorReply(std::uint32_t status) {
    reply_[1] = 0xFF;
    putLe32(&reply_[4], status);
}

// beginReply runs first, so refusals also reply. Checks go in order: short reports, report id,
// then commands valid in any mode, then ESC commands that need a ready ESC.
void SimulatedUnit::answer(const std::uint8_t* request, std::uint32_t length) {
    const std::uint8_t command = length >= 2 ? request[1] : 0;
    beginReply(command);
    if (length < 4) {
        refuse("request of " + std::to_string(length) + " bytes is too short to be a command");
        return;
    }
    if (request[0] != 1) {
        refuse("request with report id " + std::to_string(request[0]) + " instead of 1");
        return;
    }
    switch (command) {
        case cmdQueryIdentity:
            if (request[2] != 0) note("identity request with length byte " + std::to_string(request[2]));
            reply_[3] = config_.modeByte;
            // Mode 0 replies with the link state, detail, firmware and aux word; any other mode
            // replies with the five boot fields at other offsets.
            if (config_.modeByte == 0) {
                putLe16(&reply_[4], config_.escLinkState);
                putLe16(&reply_[6], config_.escLinkDetail);
                putLe32(&reply_[8], config_.unitFirmwareVersion);
                putLe32(&reply_[12], config_.unitAuxWord);
            } else {
                reply_[4] = config_.bootInfoA;
                putLe16(&reply_[5], config_.bootInfoB);
                putLe32(&reply_[7], config_.bootInfoC);
                putLe32(&reply_[11], config_.bootInfoD);
                reply_[15] = config_.bootInfoE;
            }
            return;
        case cmdReadUnitInfo:
            // A malformed unit-info read is only noted, not refused: the reply carries zeros where
            // the three words would be.
            if (request[2] != 12 || length < 8 || readLe32(&request[4]) != unitMemoryAddress) {
                note("unit memory read of other than 12 bytes at 0x0801FC00");
                return;
            }
            for (int word = 0; word < 3; ++word) putLe32(&reply_[4 + 4 * word], config_.unitInfoWords[word]);
            return;
        case cmdSetSystemLock:
            // Needs length byte 1 and state 0 or 1. State 1 sets the lock, and byte 3 echoes the
            // state.
            if (request[2] != 1 || request[3] > 1) {
                refuse("system lock request with length " + std::to_string(request[2]) + " and state " +
                       std::to_string(request[3]));
                return;
            }
            // Noted, not refused: the release still takes effect.
            if (request[3] == 0 && !escWriteProtected_) note("system lock released while the ESC flash is writable");
            systemLocked_ = request[3] == 1;
            reply_[3] = request[3];
            return;
        default:
            break;
    }
    if (!isEscCommand(command)) {
        refuse("unknown command " + hexByte(command));
        return;
    }
    // ESC commands need modeByte 0 and escLinkState 3.
    if (config_.modeByte != 0 || config_.escLinkState != 3) {
        refuse("ESC command " + hexByte(command) + " without a ready ESC bootloader");
        return;
    }
    answerEscCommand(request, length);
}

void SimulatedUnit::answerEscCommand(const std::uint8_t* request, std::uint32_t length) {
    const std::uint8_t command = request[1];
    // Two parameter words follow the 4-byte header, so 12 bytes are needed. Commands that read
    // them refuse shorter reports.
    const bool hasTwoWords = length >= 12;
    switch (command) {
        case cmdReadEscInfo:
            // Needs length byte 8 and the words 0x20 and 0xFFFFFFE0.
            if (request[2] != 8 || !hasTwoWords || readLe32(&request[4]) != 0x20 ||
                readLe32(&request[8]) != 0xFFFFFFE0) {
                refuse("ESC info read without its parameters 32 and -32");
                return;
            }
            std::copy(escInfoBlock_.begin(), escInfoBlock_.end(), &reply_[4]);
            return;
        // The type read takes no parameters and always answers with the type block.
        case cmdReadEscType:
            std::copy(escTypeBlock_.begin(), escTypeBlock_.end(), &reply_[4]);
            return;
        case cmdSetEscWriteProtection:
            if (request[2] != 1 || request[3] > 1) {
                refuse("write protection request with length " + std::to_string(request[2]) + " and state " +
                       std::to_string(request[3]));
                return;
            }
            // Changing protection needs the lock, so lock, unprotect and erase must come in that
            // order.
            if (!systemLocked_) {
                refuse("write protection changed without the system lock");
                return;
            }
            escWriteProtected_ = request[3] == 1;
            // Protecting the flash again ends the writing.
            if (escWriteProtected_) writeAddressSet_ = false;
            reply_[3] = request[3];
            return;
        case cmdEraseEscFirmware:
            // Erase needs length byte 4 with the guard word, the lock, and the flash unprotected.
            if (request[2] != 4 || readLe32(&request[4]) != guardWord) {
                refuse("erase without its guard word");
                return;
            }
            if (!systemLocked_) {
                refuse("erase without the system lock");
                return;
            }
            if (escWriteProtected_) {
                refuse("erase while the ESC flash is write-protected");
                return;
            }
            // Clears the whole flash to 0xFF and forgets the write position, so a new write
            // address is needed before any block.
            std::fill(flash_.begin(), flash_.end(), 0xFF);
            escErased_ = true;
            writeAddressSet_ = false;
            writeOffset_ = 0;
            blocksWritten_ = 0;
            putLe16(&escInfoBlock_[4], 0xFFFF);
            return;
        case cmdSetWriteAddress:
            // Needs length byte 9, byte 3 set to 1, address 0 and the guard word, after lock,
            // unprotect and erase.
            if (request[2] != 9 || request[3] != 1 || !hasTwoWords || readLe32(&request[4]) != 0 ||
                readLe32(&request[8]) != guardWord) {
                refuse("write address request without address 0 and its guard word");
                return;
            }
            if (!systemLocked_ || escWriteProtected_ || !escErased_) {
                refuse("write address set before the lock, the cleared protection and the erase");
                return;
            }
            // A second write address restarts at offset 0 and block 1, writing over what came
            // before.
            writeAddressSet_ = true;
            writeOffset_ = 0;
            blocksSinceAddress_ = 0;
            putLe32(&reply_[4], config_.writeAddressWord);
            return;
        case cmdWriteDataBlock:
            writeBlock(request, length);
            return;
        default:
            return;
    }
}

// Checks go in order: session state, block size, fit in the report, then fit in the flash. Only a
// block that passes all four is copied.
void SimulatedUnit::writeBlock(const std::uint8_t* request, std::uint32_t length) {
    const std::uint32_t blockLength = request[2];
    // Named only when refused, so that an accepted block costs no allocation.
    auto which = [this] { return "data block " + std::to_string(blocksSinceAddress_ + 1); };
    if (!systemLocked_ || escWriteProtected_ || !writeAddressSet_) {
        refuse(which() + " before the write address (or with the flash locked)");
        return;
    }
    // A length byte of 20 passes; 22 is refused as not whole words, and 60 as over 56.
    if (blockLength % 4 != 0 || blockLength > largestBlockBytes) {
        refuse(which() + " with length byte " + std::to_string(blockLength) + ", not whole words up to 56");
        return;
    }
    // Data follows the 4-byte header, so a 56-byte block needs a report of at least 60 bytes.
    if (4 + blockLength > length) {
        refuse(which() + " of " + std::to_string(blockLength) + " bytes in a report of " + std::to_string(length));
        return;
    }
    if (writeOffset_ + blockLength > flash_.size()) {
        refuse(which() + " runs past the end of the flash");
        return;
    }
    // Blocks land back to back: after blocks of 56 and 24 bytes, writeOffset_ is 80.
    std::copy(request + 4, request + 4 + blockLength, flash_.begin() + writeOffset_);
    writeOffset_ += blockLength;
    ++blocksWritten_;
    // A refused block advances neither count, so the next block keeps the same number for block
    // faults and violation text.
    ++blocksSinceAddress_;
}
