#include "link/hidraw/sysfs_usb_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace {

// The kernel hands out an attribute in one page at most; anything longer is not its text.
constexpr std::size_t attributeLimit = 4096;

// An attribute file's whole content without the line break the kernel ends it with. Opened so
// that nothing can make the listing wait (a FIFO where a file belongs) or lead it elsewhere (a
// symbolic link, which sysfs never puts where an attribute is).
bool readAttribute(const std::string& path, std::string& value) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat status {};
    std::string content;
    bool whole = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char chunk[512];
    while (whole) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        content.append(chunk, static_cast<std::size_t>(got));
        if (content.size() > attributeLimit) whole = false;
    }
    ::close(fd);
    if (!whole) return false;
    if (!content.empty() && content.back() == '\n') content.pop_back();
    value = std::move(content);
    return true;
}

std::string lastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A path with every symbolic link resolved; empty when it does not exist.
std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string out(real);
    std::free(real);
    return out;
}

// One device directory of the tree, with what the walk asks of it.
struct SysfsDevice {
    std::string path;

    bool exists() const { return !path.empty(); }
    // The name of the bus or class it belongs to: where its "subsystem" link points.
    std::string subsystem() const {
        char target[PATH_MAX];
        const ssize_t length = ::readlink((path + "/subsystem").c_str(), target, sizeof target - 1);
        if (length <= 0) return {};
        return lastComponent(std::string(target, static_cast<std::size_t>(length)));
    }
    // DEVTYPE of its uevent: usb_device and usb_interface share the subsystem "usb".
    std::string devtype() const {
        std::string uevent;
        if (!readAttribute(path + "/uevent", uevent)) return {};
        constexpr std::string_view key = "DEVTYPE=";
        std::size_t line = 0;
        while (line < uevent.size()) {
            std::size_t end = uevent.find('\n', line);
            if (end == std::string::npos) end = uevent.size();
            const std::string_view entry(uevent.data() + line, end - line);
            if (entry.substr(0, key.size()) == key) return std::string(entry.substr(key.size()));
            line = end + 1;
        }
        return {};
    }
    bool is(const char* wantedSubsystem, const char* wantedDevtype = nullptr) const {
        return exists() && subsystem() == wantedSubsystem && (wantedDevtype == nullptr || devtype() == wantedDevtype);
    }
};

// The device a device hangs from: the nearest folder above it that is a device (has a uevent
// file). Folders between them (a class folder such as ".../hidraw") are not devices. The walk
// never leaves `devices`, the tree's folder of all devices.
SysfsDevice parentOf(const SysfsDevice& child, const std::string& devices) {
    std::string path = child.path;
    for (;;) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash <= devices.size()) return {};
        path.resize(slash);
        if (::access((path + "/uevent").c_str(), F_OK) == 0) return {path};
    }
}

}  // namespace

bool isUsbPortPath(const std::string& name) {
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos) return false;
    for (std::size_t i = 0; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    bool digitSeen = false;
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        if (name[i] >= '0' && name[i] <= '9') {
            digitSeen = true;
        } else if (name[i] == '.' && digitSeen) {
            digitSeen = false;
        } else {
            return false;
        }
    }
    return digitSeen;
}

namespace {

// hidraw node <- HID device <- USB interface <- USB device, each the direct parent of the one
// before: a HID device that hangs elsewhere (Bluetooth, even through a USB dongle; a virtual
// one) has no port of its own.
UsbNames usbNamesAbove(const SysfsDevice& node, const std::string& devices) {
    const SysfsDevice hid = parentOf(node, devices);
    if (!hid.is("hid")) return {};
    const SysfsDevice interface = parentOf(hid, devices);
    if (!interface.is("usb", "usb_interface")) return {};
    const SysfsDevice usbDevice = parentOf(interface, devices);
    if (!usbDevice.is("usb", "usb_device")) return {};

    UsbNames names;
    // The USB device's folder is named by its port path, as the kernel names the port.
    const std::string name = lastComponent(usbDevice.path);
    if (isUsbPortPath(name)) names.port = name;
    // Kept as the device reported it; a device without a serial number has no such attribute.
    readAttribute(usbDevice.path + "/serial", names.serial);
    return names;
}

bool isInside(const std::string& path, const std::string& devices) {
    return path.compare(0, devices.size() + 1, devices + "/") == 0;
}

}  // namespace

UsbNames usbNamesOfHidrawDevice(const std::string& sysfsRoot, unsigned major, unsigned minor) {
    const std::string root = resolved(sysfsRoot);
    if (root.empty()) return {};
    const std::string devices = root + "/devices";
    const std::string number = std::to_string(major) + ":" + std::to_string(minor);
    // The kernel links every character device by its number to its device folder.
    const SysfsDevice node{resolved(root + "/dev/char/" + number)};
    if (!isInside(node.path, devices)) return {};
    std::string dev;
    if (!readAttribute(node.path + "/dev", dev) || dev != number || !node.is("hidraw")) return {};
    return usbNamesAbove(node, devices);
}

UsbNames usbNamesOfHidrawName(const std::string& sysfsRoot, const std::string& kernelName) {
    if (kernelName.empty() || kernelName.find('/') != std::string::npos || kernelName[0] == '.') return {};
    const std::string root = resolved(sysfsRoot);
    if (root.empty()) return {};
    const std::string devices = root + "/devices";
    // The class folder links every hidraw device by its kernel name to its device folder.
    const SysfsDevice node{resolved(root + "/class/hidraw/" + kernelName)};
    if (!isInside(node.path, devices) || lastComponent(node.path) != kernelName || !node.is("hidraw")) return {};
    return usbNamesAbove(node, devices);
}

UsbNames usbNamesOfHidrawNode(const std::string& sysfsRoot, const std::string& nodePath) {
    struct stat status {};
    if (::stat(nodePath.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return {};
    return usbNamesOfHidrawDevice(sysfsRoot, ::major(status.st_rdev), ::minor(status.st_rdev));
}
