// Identification and every command against a unit whose replies are arbitrary bytes. The
// transport fills exactly the length it is asked for and checks every length against the
// 60-byte frames, so a read or write past a frame is caught by the sanitizers or aborts.
//
// Input layout: byte 0 input report length, byte 1 output report length, byte 2 product id,
// byte 3 bit flags for failing writes; the rest is consumed reply by reply.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/commands.h"
#include "link/device_table.h"
#include "link/discovery.h"
#include "link/hid_transport.h"
#include "link/pause.h"
#include "link/unit_connection.h"

namespace {

[[noreturn]] void fault() { std::abort(); }

class FuzzedUnitTransport : public HidTransport {
public:
    FuzzedUnitTransport(const std::uint8_t* data, std::size_t size) {
        auto next = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
        capabilities_.inputReportByteLength = next(0) % 70;  // mostly usable, sometimes too long
        capabilities_.outputReportByteLength = next(1) % 70;
        productId_ = static_cast<std::uint16_t>(next(2) % 4);
        failingWrites_ = next(3);
        if (size > 4) replies_.assign(data + 4, data + size);
    }

    bool listInterfaces(std::vector<std::u16string>& paths) override {
        paths = {u"/dev/hidraw-fuzz"};
        return true;
    }
    DeviceHandle open(const std::u16string&) override {
        if (isOpen_) fault();  // discovery never opens the unit twice
        isOpen_ = true;
        return handle;
    }
    bool getAttributes(DeviceHandle h, HidAttributes& attributes) override {
        check(h);
        attributes = {unitVendorId, productId_};
        return true;
    }
    bool getCapabilities(DeviceHandle h, HidCapabilities& capabilities) override {
        check(h);
        capabilities = capabilities_;
        return true;
    }
    bool writeReport(DeviceHandle h, const std::uint8_t* report, std::uint32_t length) override {
        check(h);
        if (length == 0 || length > reportFrameSize || length != capabilities_.outputReportByteLength) fault();
        // Touch every byte handed over: an over-read of the request frame shows here.
        std::vector<std::uint8_t> sent(report, report + length);
        if (sent[0] != requestReportId) fault();
        const bool fails = (failingWrites_ >> (writes_++ % 8)) & 1;
        return !fails;
    }
    bool readReport(DeviceHandle h, std::uint8_t* report, std::uint32_t length) override {
        check(h);
        if (length == 0 || length > reportFrameSize || length != capabilities_.inputReportByteLength) fault();
        if (consumed_ >= replies_.size()) return false;  // the unit stopped answering
        // Fill the whole length asked for, from the fuzz bytes and then zeros.
        const std::size_t available = std::min<std::size_t>(length, replies_.size() - consumed_);
        std::memset(report, 0, length);
        std::memcpy(report, replies_.data() + consumed_, available);
        consumed_ += available;
        return true;
    }
    void close(DeviceHandle h) override {
        check(h);
        isOpen_ = false;
    }
    UnitClaim claimUnit(DeviceHandle h, const std::u16string&) override {
        check(h);
        return UnitClaim::claimed;
    }
    void discardPendingReports(DeviceHandle h) override { check(h); }
    std::uint32_t lastError() override { return 5; }

    bool isOpen() const { return isOpen_; }

private:
    static constexpr DeviceHandle handle = 7;
    void check(DeviceHandle h) const {
        if (h != handle || !isOpen_) fault();
    }

    HidCapabilities capabilities_;
    std::uint16_t productId_ = 0;
    std::uint8_t failingWrites_ = 0;
    std::vector<std::uint8_t> replies_;
    std::size_t consumed_ = 0;
    unsigned writes_ = 0;
    bool isOpen_ = false;
};

class NoPause : public Clock {
public:
    void pause(std::uint32_t) override {}
};

void runEveryCommand(UnitConnection& connection) {
    std::uint32_t words[3] = {};
    readUnitInfo(connection, words);
    for (std::uint32_t state : {0u, 1u}) {
        setSystemLock(connection, state);
        setEscWriteProtection(connection, state);
    }
    eraseEscFirmware(connection);
    setWriteAddress(connection);
    std::uint8_t block[maxBlockWords * 4];
    std::memset(block, 0x5A, sizeof block);
    for (std::uint32_t count = 0; count <= maxBlockWords; ++count) writeDataBlock(connection, block, count);
    std::uint8_t info[32];
    std::uint8_t type[40];
    readEscInfo(connection, info);
    readEscType(connection, type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NoPause noPause;
    useClock(&noPause);
    FuzzedUnitTransport transport(data, size);
    useHidTransport(&transport);

    UnitConnection connection;
    emptyConnection(connection);
    const CommandResult found = findAndOpenUnit(connection);
    if (found == resultUnitNotFound && transport.isOpen()) fault();  // a skipped interface is closed
    runEveryCommand(connection);

    // Asking for more than a frame holds is refused before anything is sent.
    std::uint8_t oversized[(maxBlockWords + 1) * 4] = {};
    if (unitIsOpen(connection) && writeDataBlock(connection, oversized, maxBlockWords + 1) != resultNoUnit) fault();

    resetConnection(connection);
    if (transport.isOpen()) fault();
    useHidTransport(nullptr);
    return 0;
}
