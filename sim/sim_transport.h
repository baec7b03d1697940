// An in-process HID transport that hosts simulated interfaces in list order: programming
// units (each a SimulatedUnit), other makers' devices, and interfaces whose open, attributes
// or capabilities fail. Interfaces can be pulled out and plugged in at run time. Every report
// that passes is logged with its path (switch logReports off for long runs and benchmarks);
// opens and closes are counted per interface, and misuse of handles is recorded as a
// violation beside the units' own. As on the real platforms, every open handle of an
// interface gets its own copy of every reply the unit sends (up to 64 waiting per handle),
// and a handle may claim its unit so that no other handle can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "link/hid_transport.h"
#include "link/pause.h"
#include "sim/simulated_unit.h"

struct SimInterface {
    std::u16string path;
    HidAttributes attributes;
    HidCapabilities capabilities;
    std::unique_ptr<SimulatedUnit> unit;  // null for a device that is not a programming unit
    bool present = true;                  // false once pulled out
    // The USB port and serial the platform tells for it (empty: none), in the listing with ids
    // and by usbNamesOf, as hidraw tells them from sysfs.
    UsbNames usb{};

    // Faults of the platform calls on this interface.
    bool openFails = false;
    std::uint32_t openError = simError::accessDenied;
    bool attributesFail = false;
    bool capabilitiesFail = false;

    // What happened to it.
    std::uint32_t openAttempts = 0;
    std::uint32_t opens = 0;  // successful opens
    std::uint32_t closes = 0;
    std::uint32_t writes = 0;  // reports written successfully
    std::uint32_t reads = 0;   // reports read successfully
    std::uint32_t writeAttempts = 0;
    std::uint32_t readAttempts = 0;
    std::uint32_t staleRepliesTaken = 0;  // replies read that were waiting before the request

    SimulatedUnit& simUnit() { return *unit; }
};

struct SimReportRecord {
    std::u16string path;
    bool written;                     // true: output report (request); false: input report (reply)
    std::vector<std::uint8_t> bytes;  // exactly as written or as read
};

class SimTransport : public HidTransport {
public:
    SimTransport() = default;
    SimTransport(const SimTransport&) = delete;
    SimTransport& operator=(const SimTransport&) = delete;

    // Adds an interface at the end of the list. References stay valid while the transport lives.
    SimInterface& addUnit(const std::u16string& path, const SimUnitConfig& config = {});
    SimInterface& addDevice(const std::u16string& path, std::uint16_t vendorId, std::uint16_t productId);

    SimInterface* find(const std::u16string& path);
    SimInterface& at(std::size_t index) { return *interfaces_[index]; }
    std::size_t interfaceCount() const { return interfaces_.size(); }

    // Pulls an interface out: it leaves the list, and every later transfer on its open
    // handles fails with simError::deviceGone. Plugging it in again powers its unit up anew;
    // handles opened before stay dead.
    void unplug(const std::u16string& path);
    void plug(const std::u16string& path);
    // Told of every arrival (true) and removal (false), e.g. to send a device broadcast.
    std::function<void(const std::u16string& path, bool arrived)> onPlugChange;

    // The interface list cannot be made (listInterfaces fails with listError).
    bool listFails = false;
    // The list tells each interface's ids before it is opened, as hidraw's does; otherwise
    // they are learnt only from the open device, as on Windows.
    bool listsIds = false;
    std::uint32_t listError = simError::notFound;

    // A report that arrives on every open handle of the interface, as a reply to a request
    // that no read took (a late answer) arrives.
    void queueReportOnOpenHandles(const std::u16string& path, const std::vector<std::uint8_t>& report);
    // Reports waiting on a handle.
    std::size_t waitingReports(DeviceHandle handle) const;

    // A reply that never comes takes the whole bounded wait (replyTimeoutMs, window served),
    // as on the real backends; off, it fails at once.
    bool waitOutReplyTimeout = false;
    // The time that wait runs on; the steady clock unless a test puts a simulated one in.
    WaitTimer* replyWaitTimer = nullptr;

    bool logReports = true;
    std::vector<SimReportRecord> log;
    // The requests written, oldest first (the log filtered to output reports).
    std::vector<SimReportRecord> requests() const;
    // Handles opened and not yet closed.
    std::size_t openHandleCount() const;

    // Misuse of the transport itself (a closed or unknown handle used, a handle closed twice).
    std::vector<std::string> transportViolations;
    // Every violation of the transport and of all its units, one per line with the unit's
    // path; an empty string when there is none. Tests: EXPECT_EQ(sim.violationReport(), "").
    std::string violationReport() const;

    // HidTransport.
    bool listInterfaces(std::vector<std::u16string>& paths) override;
    bool listInterfacesWithIds(std::vector<ListedInterface>& interfaces) override;
    DeviceHandle open(const std::u16string& path) override;
    bool getAttributes(DeviceHandle handle, HidAttributes& attributes) override;
    bool getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) override;
    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override;
    bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) override;
    void close(DeviceHandle handle) override;
    UnitClaim claimUnit(DeviceHandle handle, const std::u16string& path) override;
    void discardPendingReports(DeviceHandle handle) override;
    std::uint32_t lastError() override;
    bool isPermissionError(std::uint32_t error) override;
    UsbNames usbNamesOf(const std::u16string& path) override;

private:
    struct OpenHandle {
        std::size_t interfaceIndex;
        bool open;
        bool dead;  // its interface was pulled out while it was open
        bool claimed = false;
        std::deque<std::vector<std::uint8_t>> waiting;  // reports not yet read through it
    };
    // Every open handle of the interface but `except` gets a copy of the report.
    void copyToOtherHandles(std::size_t interfaceIndex, const OpenHandle* except, const std::uint8_t* report,
                            std::uint32_t length);
    OpenHandle* lookUp(DeviceHandle handle, const char* operation);
    void markGone(std::size_t interfaceIndex);

    std::vector<std::unique_ptr<SimInterface>> interfaces_;
    std::unordered_map<std::u16string, std::size_t> indexOfPath_;  // the first interface of each path
    std::vector<OpenHandle> handles_;
};

// A whole reply frame as a unit sends it: report id 2, the command code, then `rest`, zeros after;
// for putting on open handles with queueReportOnOpenHandles.
std::vector<std::uint8_t> simReplyFrame(std::uint8_t command, const std::vector<std::uint8_t>& rest = {});

// Installs a transport for the lifetime of this object; afterwards no transport is in use.
class ScopedHidTransport {
public:
    explicit ScopedHidTransport(HidTransport& transport);
    ~ScopedHidTransport();
    ScopedHidTransport(const ScopedHidTransport&) = delete;
    ScopedHidTransport& operator=(const ScopedHidTransport&) = delete;
};
