// A model of a programming unit (TUNEPUCK or TUNE-CUBE) with an ESC bootloader behind it. It
// answers the nine commands byte for byte as the real unit does, keeps the ESC's flash in a
// buffer, and checks what a real unit insists on: the system lock comes first, the write
// protection is cleared before the erase, the erase comes before the write address, blocks
// only follow the write address, each as long as its length byte says. Every breach of these
// rules is written to `violations` (and answered with an error reply, as a unit would refuse
// it); tests assert that the list stays empty.
//
// The unit is driven by a transport (sim/sim_transport.h): receiveRequest for each output
// report written to it, sendReply for each input report read from it. Neither allocates once
// constructed, so benchmarks can count the link's own allocations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/device_table.h"

// Fixed last-error values the simulated platform reports, chosen like the real platform's.
namespace simError {
#ifdef _WIN32
constexpr std::uint32_t notFound = 2;           // ERROR_FILE_NOT_FOUND
constexpr std::uint32_t accessDenied = 5;       // ERROR_ACCESS_DENIED
constexpr std::uint32_t badHandle = 6;          // ERROR_INVALID_HANDLE
constexpr std::uint32_t ioFailed = 31;          // ERROR_GEN_FAILURE
constexpr std::uint32_t invalidArgument = 87;   // ERROR_INVALID_PARAMETER
constexpr std::uint32_t deviceGone = 1167;      // ERROR_DEVICE_NOT_CONNECTED
constexpr std::uint32_t timedOut = 1460;        // ERROR_TIMEOUT
constexpr std::uint32_t sharingViolation = 32;  // ERROR_SHARING_VIOLATION
#else
constexpr std::uint32_t notFound = 2;           // ENOENT
constexpr std::uint32_t accessDenied = 13;      // EACCES
constexpr std::uint32_t badHandle = 9;          // EBADF
constexpr std::uint32_t ioFailed = 5;           // EIO
constexpr std::uint32_t invalidArgument = 22;   // EINVAL
constexpr std::uint32_t deviceGone = 19;        // ENODEV
constexpr std::uint32_t timedOut = 110;         // ETIMEDOUT
constexpr std::uint32_t sharingViolation = 11;  // EWOULDBLOCK, as flock refuses a held lock
#endif
}  // namespace simError

// The status a simulated unit puts into the error reply with which it refuses a request that
// breaks its rules (nonzero in its low 16 bits too, so every command sees a failure).
constexpr std::uint32_t simRefusedStatus = 0x0000C0DE;

struct SimUnitConfig {
    std::uint16_t productId = tuneCubeProductId;
    // Identity reply byte 3: 0 normal firmware, nonzero the unit's own bootloader.
    std::uint8_t modeByte = 0;
    // Normal mode identity fields.
    std::uint16_t escLinkState = escLinkReady;
    std::uint16_t escLinkDetail = 0x0011;
    std::uint32_t unitFirmwareVersion = 0x00010203;
    std::uint32_t unitAuxWord = 0x00A5A5A5;
    // Boot mode identity fields (packed in reply bytes 4..15) and the three words the unit
    // memory read returns (word 1 is the unit's firmware version in boot mode).
    std::uint8_t bootInfoA = 0x21;
    std::uint16_t bootInfoB = 0x4322;
    std::uint32_t bootInfoC = 0x87654324;
    std::uint32_t bootInfoD = 0xCBA98765;
    std::uint8_t bootInfoE = 0x5E;
    std::array<std::uint32_t, 3> unitInfoWords = {0x0801FC00, 0x00010102, 0x0000BEEF};
    // The ESC behind the unit.
    std::uint32_t escTypeCode = acceptedEscModels[1].typeCode;
    std::uint32_t escBootloaderVersion = 0x00000103;
    std::uint16_t escFirmwareVersion = 0x0105;
    // The word a successful setWriteAddress reply carries in bytes 4..7.
    std::uint32_t writeAddressWord = 0x08002000;
    std::uint32_t flashCapacity = 0x8000;
    // Report byte lengths, report id included, as the unit's capabilities give them.
    std::uint32_t inputReportLength = 60;
    std::uint32_t outputReportLength = 60;
};

enum class SimFaultKind : std::uint8_t {
    errorReply,       // the reply is an error reply (byte 1 0xFF) with `status` in bytes 4..7
    wrongEcho,        // 0x0B / 0x20: byte 3 of the reply carries the opposite state
    errorMarker,      // the normal reply, but with 0xFF in byte 1 (unit commands have no error reply)
    writeFails,       // writing the request fails with `errorCode`; the unit never sees it
    readFails,        // the unit acts on the request, but reading its reply fails (`errorCode`)
    noReply,          // the unit acts on the request but never answers: the bounded wait expires
    unplugAtRequest,  // the unit is pulled out as the request is written
    unplugAtReply,    // the unit takes the request and is pulled out before the reply is read
};

// One fault, fired once by the first request it matches.
struct SimFault {
    SimFaultKind kind = SimFaultKind::errorReply;
    std::uint8_t command = 0;      // command code to wait for (when `block` is 0)
    std::uint32_t occurrence = 1;  // the Nth request with that code after the fault was added, 1-based
    std::uint32_t block = 0;       // or: the Nth writeDataBlock after the write address, 1-based
    std::uint32_t status = 0;      // errorReply
    std::uint32_t errorCode = 0;   // writeFails / readFails; 0 means simError::ioFailed

    static SimFault at(SimFaultKind kind, std::uint8_t command, std::uint32_t occurrence = 1);
    static SimFault atBlock(SimFaultKind kind, std::uint32_t block);
    static SimFault errorAt(std::uint8_t command, std::uint32_t status, std::uint32_t occurrence = 1);
    static SimFault errorAtBlock(std::uint32_t block, std::uint32_t status);
};

// What became of one write or read on the unit.
struct SimIoOutcome {
    bool ok = true;
    std::uint32_t errorCode = 0;  // the last error of a failed transfer
    bool unplugged = false;       // the unit is gone: the transport takes it off the list
};

class SimulatedUnit {
public:
    explicit SimulatedUnit(const SimUnitConfig& config = {});

    const SimUnitConfig& config() const { return config_; }

    // Called by the transport for each output report written to the unit (`length` bytes,
    // byte 0 the report id) and for each input report read from it (at most `length` bytes).
    SimIoOutcome receiveRequest(const std::uint8_t* report, std::uint32_t length);
    SimIoOutcome sendReply(std::uint8_t* report, std::uint32_t length);

    void addFault(const SimFault& fault);
    void clearFaults();

    // Power lost and back (unplugged and plugged in again): the lock, the write protection
    // and the update steps start over; the ESC's flash and info block stay as they were.
    void powerCycle();
    // What the ESC reports as its firmware version from now on (e.g. after a finished update).
    void setEscFirmwareVersion(std::uint16_t version);

    // The state of the unit and its ESC, for tests to inspect.
    bool systemLocked() const { return systemLocked_; }
    bool escWriteProtected() const { return escWriteProtected_; }
    bool escErased() const { return escErased_; }
    bool writeAddressSet() const { return writeAddressSet_; }
    std::uint32_t blocksWritten() const { return blocksWritten_; }
    std::uint32_t bytesWritten() const { return writeOffset_; }
    const std::vector<std::uint8_t>& flash() const { return flash_; }
    // The bytes written since the write address was set (the new image as it arrived).
    std::vector<std::uint8_t> writtenImage() const;
    const std::array<std::uint8_t, 32>& escInfoBlock() const { return escInfoBlock_; }
    const std::array<std::uint8_t, 40>& escTypeBlock() const { return escTypeBlock_; }
    // How many requests with this command code the unit has received since power-up.
    std::uint32_t requestCount(std::uint8_t command) const { return requestCounts_[command]; }

    // Breaches of the unit's rules, oldest first; empty when everything went by the rules.
    std::vector<std::string> violations;

private:
    const SimFault* matchFault(std::uint8_t command);
    void answer(const std::uint8_t* request, std::uint32_t length);
    void answerEscCommand(const std::uint8_t* request, std::uint32_t length);
    void writeBlock(const std::uint8_t* request, std::uint32_t length);
    void refuse(const std::string& why);
    void note(const std::string& why);
    void beginReply(std::uint8_t command);
    void putErrorReply(std::uint32_t status);

    SimUnitConfig config_;
    struct ArmedFault {
        SimFault fault;
        std::uint32_t seen;  // requests with the fault's code since it was added
        bool fired;
    };
    std::vector<ArmedFault> faults_;
    std::array<std::uint32_t, 256> requestCounts_{};
    std::uint32_t blocksSinceAddress_ = 0;

    bool systemLocked_ = false;
    bool escWriteProtected_ = true;
    bool escErased_ = false;
    bool writeAddressSet_ = false;
    std::uint32_t blocksWritten_ = 0;
    std::uint32_t writeOffset_ = 0;
    std::vector<std::uint8_t> flash_;
    std::array<std::uint8_t, 32> escInfoBlock_{};
    std::array<std::uint8_t, 40> escTypeBlock_{};

    // The one reply waiting to be read, and the fault that will keep it from arriving.
    std::array<std::uint8_t, 64> reply_{};
    bool replyPending_ = false;
    std::optional<SimFault> replyFault_;  // a copy: faults may be added while a reply waits
};
