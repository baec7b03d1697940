// The Linux transport: HID interfaces are hidraw nodes found through libudev, reached with
// open/ioctl/write/read on the node.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "link/hid_transport.h"
#include "link/hidraw/reply_wait.h"

// A node that udev does not know (a test's FUSE node), with the ids udev would have told for it
// (0:0 when unknown).
struct HidrawExtraNode {
    std::u16string path;
    HidAttributes udevIds;
    // The kernel's name of the hidraw device the node stands for ("hidraw3"), by which its USB
    // names are found in sysfs; empty: found by the node's device number, as for /dev's nodes.
    std::string kernelName = {};
};

// A node named by the user (a path given on the command line): its ids as udev tells them when
// it is a device node udev knows, so that a unit this user may not open is still recognised.
HidrawExtraNode describeHidrawNode(const std::string& path);

// Which nodes a listing holds: those udev knows and then the extra ones, the extra ones alone, or
// those in a folder that stands in for /dev (see hidraw_stand_in.h), read anew at each listing.
enum class HidrawListing { udevAndExtra, extraOnly, standInFolder };

class HidrawTransport : public HidTransport {
public:
    // `replyTimeout` bounds the wait for one input report. `extraNodes` are listed after the
    // nodes udev knows, or alone. Each listed node's USB port and serial number are read from
    // the sysfs tree at `sysfsRoot`.
    explicit HidrawTransport(std::uint32_t replyTimeout = replyTimeoutMs, std::vector<HidrawExtraNode> extraNodes = {},
                             HidrawListing listing = HidrawListing::udevAndExtra, std::string sysfsRoot = "/sys");
    // Lists the hidraw nodes in `folder` in place of udev's, each named in sysfs by its name.
    static HidrawTransport standingInFor(std::string folder, std::string sysfsRoot);

    bool listInterfaces(std::vector<std::u16string>& paths) override;
    bool listInterfacesWithIds(std::vector<ListedInterface>& interfaces) override;
    DeviceHandle open(const std::u16string& path) override;
    bool getAttributes(DeviceHandle handle, HidAttributes& attributes) override;
    bool getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) override;
    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override;
    bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) override;
    void close(DeviceHandle handle) override;
    UnitClaim claimUnit(DeviceHandle handle, const std::u16string& path) override;
    // The time and the readiness wait under readReport; the system's unless a test replaces it.
    void useReplyWait(ReplyWait& wait) { replyWait_ = &wait; }
    void discardPendingReports(DeviceHandle handle) override;
    std::uint32_t lastError() override;
    bool isPermissionError(std::uint32_t error) override;
    UsbNames usbNamesOf(const std::u16string& path) override;

private:
    bool listUdevNodes(std::vector<ListedInterface>& interfaces);
    // Whether a node named beyond udev's is still there: false once its device has left sysfs
    // (by its kernel name, or by its number for a device node).
    bool stillPresent(const HidrawExtraNode& extra) const;

    std::uint32_t replyTimeout_;
    std::vector<HidrawExtraNode> extraNodes_;
    HidrawListing listing_;
    std::string sysfsRoot_;
    std::string standInFolder_;
    ReplyWait* replyWait_ = &systemReplyWait();
};

// Vendor and product from a HID device's HID_ID property ("0003:00002F5A:00000002").
bool parseHidId(const char* hidId, HidAttributes& attributes);
