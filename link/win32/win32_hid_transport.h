// The HID transport on Windows: SetupAPI lists the HID interfaces, HID.DLL gives attributes
// and report lengths, and overlapped file I/O moves one report each way with a bounded wait.
#pragma once

#include <cstdint>
#include <string>

#include "link/hid_transport.h"
#include "link/win32/unit_claim_mutex.h"

class Win32HidTransport : public HidTransport {
public:
    // replyWaitMs bounds every read and write; the program uses replyTimeoutMs.
    explicit Win32HidTransport(std::uint32_t replyWaitMs = replyTimeoutMs) : replyWaitMs_(replyWaitMs) {}

    bool listInterfaces(std::vector<std::u16string>& paths) override;
    DeviceHandle open(const std::u16string& path) override;
    bool getAttributes(DeviceHandle handle, HidAttributes& attributes) override;
    bool getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) override;
    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override;
    bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) override;
    void close(DeviceHandle handle) override;
    // A named mutex derived from the device path (unit_claim_mutex.h), held while the handle
    // is open; the system releases it when the process ends.
    UnitClaim claimUnit(DeviceHandle handle, const std::u16string& path) override;
    void discardPendingReports(DeviceHandle handle) override;
    std::uint32_t lastError() override;

private:
    // One overlapped transfer, waited for at most replyWaitMs_, cancelled when the wait runs out.
    bool transfer(DeviceHandle handle, std::uint8_t* buffer, std::uint32_t length, bool isRead);
    bool fail(std::uint32_t error);

    UnitClaimMutexes claims_;
    std::uint32_t replyWaitMs_;
    std::uint32_t lastError_ = 0;
};
