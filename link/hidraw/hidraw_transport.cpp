#include "link/hidraw/hidraw_transport.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <utility>

#include "base/utf_text.h"
#include "link/device_table.h"
#include "link/hidraw/hidraw_stand_in.h"
#include "link/hidraw/report_descriptor.h"
#include "link/hidraw/sysfs_usb_names.h"
#include "link/keep_alive.h"

namespace {

// errno of the last failed call on this thread, taken at the failure point so that later
// successful calls (or the C library's own use of errno) do not change what is reported.
thread_local std::uint32_t lastHidrawError = 0;

bool fail(int error) {
    lastHidrawError = static_cast<std::uint32_t>(error);
    return false;
}

bool toDescriptor(DeviceHandle handle, int& fd) {
    if (handle < 0 || handle > INT_MAX) return fail(EBADF);
    fd = static_cast<int>(handle);
    return true;
}

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

}  // namespace

bool parseHidId(const char* hidId, HidAttributes& attributes) {
    if (hidId == nullptr) return false;
    unsigned bus = 0, vendor = 0, product = 0;
    char rest = 0;
    if (std::sscanf(hidId, "%x:%x:%x%c", &bus, &vendor, &product, &rest) != 3) return false;
    if (vendor > 0xFFFF || product > 0xFFFF) return false;
    attributes.vendorId = static_cast<std::uint16_t>(vendor);
    attributes.productId = static_cast<std::uint16_t>(product);
    return true;
}

HidrawExtraNode describeHidrawNode(const std::string& path) {
    HidrawExtraNode node{utf16FromUtf8(path), {}};
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return node;
    UdevPtr<udev> context(udev_new());
    if (!context) return node;
    UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', status.st_rdev));
    if (!device) return node;
    // The parent reference belongs to the child; it is not released here.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device.get(), "hid", nullptr);
    if (hid != nullptr) parseHidId(udev_device_get_property_value(hid, "HID_ID"), node.udevIds);
    return node;
}

HidrawTransport::HidrawTransport(std::uint32_t replyTimeout, std::vector<HidrawExtraNode> extraNodes,
                                 HidrawListing listing, std::string sysfsRoot)
    : replyTimeout_(replyTimeout),
      extraNodes_(std::move(extraNodes)),
      listing_(listing),
      sysfsRoot_(std::move(sysfsRoot)) {}

bool HidrawTransport::listInterfaces(std::vector<std::u16string>& paths) {
    paths.clear();
    std::vector<ListedInterface> interfaces;
    if (!listInterfacesWithIds(interfaces)) return false;
    for (ListedInterface& listed : interfaces) paths.push_back(std::move(listed.path));
    return true;
}

HidrawTransport HidrawTransport::standingInFor(std::string folder, std::string sysfsRoot) {
    HidrawTransport transport(replyTimeoutMs, {}, HidrawListing::standInFolder, std::move(sysfsRoot));
    transport.standInFolder_ = std::move(folder);
    return transport;
}

bool HidrawTransport::listInterfacesWithIds(std::vector<ListedInterface>& interfaces) {
    interfaces.clear();
    if (listing_ == HidrawListing::udevAndExtra && !listUdevNodes(interfaces)) return false;
    if (listing_ == HidrawListing::standInFolder) extraNodes_ = hidrawNodesIn(standInFolder_);
    for (const auto& extra : extraNodes_) {
        if (!stillPresent(extra)) continue;
        // 0:0 stands for ids udev would not tell.
        const bool known = extra.udevIds.vendorId != 0 || extra.udevIds.productId != 0;
        interfaces.push_back({extra.path, known, extra.udevIds, usbNamesOf(extra.path)});
    }
    return true;
}

bool HidrawTransport::stillPresent(const HidrawExtraNode& extra) const {
    // A device the kernel has removed leaves sysfs at once; its node goes only when udev gets to it.
    if (!extra.kernelName.empty())
        return ::access((sysfsRoot_ + "/class/hidraw/" + extra.kernelName).c_str(), F_OK) == 0;
    std::string node;
    struct stat status {};
    // A node that cannot be looked at stays listed: opening it tells what is wrong with it.
    if (!utf8FromUtf16(extra.path, node) || ::stat(node.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return true;
    const std::string number = std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev));
    return ::access((sysfsRoot_ + "/dev/char/" + number).c_str(), F_OK) == 0;
}

UsbNames HidrawTransport::usbNamesOf(const std::u16string& path) {
    if (listing_ == HidrawListing::standInFolder) {
        std::string node;
        if (!utf8FromUtf16(path, node)) return {};
        return usbNamesOfHidrawName(sysfsRoot_, standInKernelName(standInFolder_, node));
    }
    for (const auto& extra : extraNodes_) {
        if (extra.path == path && !extra.kernelName.empty()) return usbNamesOfHidrawName(sysfsRoot_, extra.kernelName);
    }
    std::string node;
    if (!utf8FromUtf16(path, node)) return {};
    return usbNamesOfHidrawNode(sysfsRoot_, node);
}

bool HidrawTransport::listUdevNodes(std::vector<ListedInterface>& interfaces) {
    errno = 0;  // libudev may fail without setting it
    UdevPtr<udev> context(udev_new());
    if (!context) return fail(errno != 0 ? errno : ENOMEM);
    UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration) return fail(errno != 0 ? errno : ENOMEM);
    int status = udev_enumerate_add_match_subsystem(enumeration.get(), "hidraw");
    if (status >= 0) status = udev_enumerate_scan_devices(enumeration.get());
    if (status < 0) return fail(-status);

    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device) continue;
        const char* node = udev_device_get_devnode(device.get());
        if (node == nullptr) continue;  // an interface without a path is left out
        ListedInterface listed{utf16FromUtf8(node), false, {}};
        // The parent reference belongs to the child; it is not released here.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device.get(), "hid", nullptr);
        if (hid != nullptr) listed.idsKnown = parseHidId(udev_device_get_property_value(hid, "HID_ID"), listed.ids);
        const dev_t number = udev_device_get_devnum(device.get());
        listed.usb = usbNamesOfHidrawDevice(sysfsRoot_, major(number), minor(number));
        interfaces.push_back(std::move(listed));
    }
    return true;
}

DeviceHandle HidrawTransport::open(const std::u16string& path) {
    std::string node;
    if (!utf8FromUtf16(path, node) || node.find('\0') != std::string::npos) {
        fail(ENOENT);
        return invalidDeviceHandle;
    }
    const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return invalidDeviceHandle;
    }
    return fd;
}

bool HidrawTransport::getAttributes(DeviceHandle handle, HidAttributes& attributes) {
    int fd = -1;
    if (!toDescriptor(handle, fd)) return false;
    hidraw_devinfo info{};
    if (ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return fail(errno);
    attributes.vendorId = static_cast<std::uint16_t>(info.vendor);
    attributes.productId = static_cast<std::uint16_t>(info.product);
    return true;
}

bool HidrawTransport::getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) {
    int fd = -1;
    if (!toDescriptor(handle, fd)) return false;
    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return fail(errno);
    if (size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) return fail(EINVAL);
    auto descriptor = std::make_unique<hidraw_report_descriptor>();
    descriptor->size = static_cast<std::uint32_t>(size);
    if (ioctl(fd, HIDIOCGRDESC, descriptor.get()) < 0) return fail(errno);
    // Never trust a size the driver handed back beyond what was asked for and what fits.
    const std::uint32_t filled = std::min<std::uint32_t>(descriptor->size, static_cast<std::uint32_t>(size));
    ReportByteLengths lengths;
    if (!reportLengthsFromDescriptor(descriptor->value, filled, lengths)) return fail(EINVAL);
    capabilities.inputReportByteLength = lengths.input;
    capabilities.outputReportByteLength = lengths.output;
    return true;
}

bool HidrawTransport::writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) {
    int fd = -1;
    if (!toDescriptor(handle, fd)) return false;
    ssize_t written = -1;
    do {
        written = ::write(fd, report, length);
    } while (written < 0 && errno == EINTR);
    if (written < 0) return fail(errno);
    // hidraw sends a report whole or not at all; anything else did not reach the unit intact.
    if (static_cast<std::uint32_t>(written) != length) return fail(EIO);
    return true;
}

bool HidrawTransport::readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) {
    int fd = -1;
    if (!toDescriptor(handle, fd)) return false;
    const auto deadline = replyWait_->now() + std::chrono::milliseconds(replyTimeout_);
    pollfd waiting{fd, POLLIN, 0};
    for (;;) {
        // In slices, with the window served between them: a unit that takes its time must
        // not leave the program's windows dead for the desktop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - replyWait_->now()).count();
        const int slice = static_cast<int>(std::clamp<long long>(left, 0, keepAliveIntervalMs));
        const int ready = replyWait_->poll(waiting, slice);
        if (ready > 0) break;
        if (ready < 0 && errno != EINTR) return fail(errno);
        if (ready == 0 && left <= slice) return fail(ETIMEDOUT);
        keepWindowAlive();
    }
    if (waiting.revents & POLLNVAL) return fail(EBADF);
    ssize_t received = -1;
    do {
        received = ::read(fd, report, length);
    } while (received < 0 && errno == EINTR);
    if (received < 0) return fail(errno);
    // End of file: the node went away between the wait and the read.
    if (received == 0) return fail(ENODEV);
    return true;
}

UnitClaim HidrawTransport::claimUnit(DeviceHandle handle, const std::u16string&) {
    int fd = -1;
    if (!toDescriptor(handle, fd)) return UnitClaim::unavailable;
    // A lock on the open file, held by the kernel: every program that claims the node through
    // its own open is refused while this one is open, and the lock goes with the last
    // descriptor of this open, also when the process dies.
    int status = -1;
    do {
        status = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (status < 0 && errno == EINTR);
    if (status == 0) return UnitClaim::claimed;
    const int error = errno;
    fail(error);
    return error == EWOULDBLOCK ? UnitClaim::heldByAnother : UnitClaim::unavailable;
}

void HidrawTransport::discardPendingReports(DeviceHandle handle) {
    if (handle < 0 || handle > INT_MAX) return;
    const int fd = static_cast<int>(handle);
    // Each open file of the node has its own queue of every input report (64 at most): read it
    // empty without waiting. A bound, in case a unit kept sending while it is read.
    // A read takes one whole report whatever the buffer's size; what does not fit is dropped.
    std::uint8_t report[256];
    for (int taken = 0; taken < 256; ++taken) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) return;
        ssize_t received = -1;
        do {
            received = ::read(fd, report, sizeof report);
        } while (received < 0 && errno == EINTR);
        if (received <= 0) return;
    }
}

void HidrawTransport::close(DeviceHandle handle) {
    int fd = -1;
    if (toDescriptor(handle, fd)) ::close(fd);
}

std::uint32_t HidrawTransport::lastError() { return lastHidrawError; }

bool HidrawTransport::isPermissionError(std::uint32_t error) { return error == EACCES || error == EPERM; }
