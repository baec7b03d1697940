// The platform operations through which the link reaches a programming unit: list the
// present HID interfaces, open one, read its attributes and report lengths, move one report
// each way, close it, and tell the last system error. The rest of the link calls nothing
// else, so tests and the demo can put a simulated unit behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An open interface. The value is the backend's own (a file descriptor, a HANDLE, an index);
// invalidDeviceHandle means "nothing open".
using DeviceHandle = std::intptr_t;
constexpr DeviceHandle invalidDeviceHandle = -1;

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// Report byte lengths as the platform reports them for the interface, report id included.
struct HidCapabilities {
    std::uint32_t inputReportByteLength = 0;
    std::uint32_t outputReportByteLength = 0;
};

// What came of claiming a unit for this program alone.
enum class UnitClaim {
    claimed,        // no other program (nor another handle of this one) may claim it now
    heldByAnother,  // another program holds the unit; nothing may be sent to it
    unavailable,    // the platform cannot claim it here (lastError() says why): used unclaimed
};

// How a unit is named on the USB, where the platform tells it: the port path as the kernel
// names it ("1-3", "1-3.2"), which stays the same for a bench station from plug to plug, and
// the USB serial number exactly as the device reported it. The serial is the device's to
// choose (line breaks, escape sequences, bytes that are not UTF-8): whoever prints or stores
// it escapes it first (base/device_text.h). Empty where unknown or absent.
struct UsbNames {
    std::string port;
    std::string serial;
};

// One present interface as listed: its path and, where the platform knows them without
// opening it, its vendor and product ids and its USB names.
struct ListedInterface {
    std::u16string path;
    bool idsKnown = false;
    HidAttributes ids;
    UsbNames usb{};
};

class HidTransport {
public:
    virtual ~HidTransport() = default;

    // Paths of the present HID interfaces, in the platform's order. False when the list
    // cannot be made; an interface whose path cannot be fetched is left out.
    virtual bool listInterfaces(std::vector<std::u16string>& paths) = 0;
    // Read/write, shared with others, existing device; every transfer on it has ended when its
    // call returns. invalidDeviceHandle on failure, with the reason in lastError().
    virtual DeviceHandle open(const std::u16string& path) = 0;
    virtual bool getAttributes(DeviceHandle handle, HidAttributes& attributes) = 0;
    // False when the capabilities are unavailable (unreadable or malformed descriptor).
    virtual bool getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) = 0;
    // Sends exactly one output report of `length` bytes; byte 0 is the report id.
    virtual bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) = 0;
    // Receives one input report of at most `length` bytes into `report`. The wait is bounded
    // (replyTimeoutMs); an expired wait is a failure with a timeout as the last error.
    virtual bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) = 0;
    // Ends the claim taken through the handle, if any.
    virtual void close(DeviceHandle handle) = 0;
    // Claims the unit behind an open handle for this program alone, for as long as the handle
    // stays open: every open handle gets its own copy of every reply, so two programs that
    // talk to one unit take each other's replies. The claim ends with close() or with the
    // process, so a crash never leaves the unit locked. `path` is the path it was opened by.
    virtual UnitClaim claimUnit(DeviceHandle handle, const std::u16string& path) = 0;
    // Drops every input report already waiting on the handle (a reply to someone else's
    // request, or a late one to an earlier request), so that the next read returns the reply
    // to the next request. Failures are left to the write and read that follow.
    virtual void discardPendingReports(DeviceHandle handle) = 0;
    // The calling thread's last system error code, as left by the last failed call above.
    virtual std::uint32_t lastError() = 0;

    // The same list with the ids of each interface where the platform knows them before
    // opening it (from udev on Linux), so that other people's devices need not be opened.
    // Platforms that learn the ids only from the open device list them unknown.
    virtual bool listInterfacesWithIds(std::vector<ListedInterface>& interfaces);
    // Whether an error code left by open() means that this user may not open the interface.
    virtual bool isPermissionError(std::uint32_t error) { return (void)error, false; }
    // The USB port and serial number of the device behind an interface, where the platform
    // tells them; empty names otherwise.
    virtual UsbNames usbNamesOf(const std::u16string& path) { return (void)path, UsbNames{}; }
};

// How long a reply may take before the read counts as failed. A unit that stops answering
// must not freeze the program.
constexpr std::uint32_t replyTimeoutMs = 10000;

// The one transport the program uses; set once at start (or by a test) before any command.
void useHidTransport(HidTransport* transport);
HidTransport& hidTransport();

// The calling thread's last system error, through the transport in use.
std::uint32_t lastSystemError();
