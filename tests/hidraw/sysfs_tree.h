// A sysfs tree shaped as the kernel makes it, in a temporary folder: device folders with their
// uevent files, attributes and relative "subsystem" links, the character devices linked by
// number under dev/char, and the class links. The real hidraw backend reads it as it reads /sys.
#pragma once

#include <optional>
#include <string>

#include "tests/terminal/support/scratch_folder.h"

// The folders of one USB HID unit as the kernel lays them out, relative to the tree's root.
struct UsbHidUnitFolders {
    std::string usbDevice;  // devices/.../usb1/1-3/1-3.2
    std::string interface;  // .../1-3.2:1.0
    std::string hid;        // .../0003:2F5A:0002.0001
    std::string hidraw;     // .../hidraw/hidraw0
};

class SysfsTree {
public:
    SysfsTree();
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;

    const std::string& root() const { return root_; }

    // A device folder (`path` under devices/) with a uevent file of `uevent` lines and a
    // "subsystem" link to `subsystemFolder` ("bus/usb", "class/hidraw").
    void addDevice(const std::string& path, const std::string& subsystemFolder, const std::string& uevent);
    // A hidraw device under `parent`, numbered `major`:`minor`, linked from dev/char and class/hidraw.
    std::string addHidraw(const std::string& parent, const std::string& name, unsigned major, unsigned minor);
    // A unit on USB port `port` ("1-3.2") of the first controller, with the hubs above it, the
    // interface, the HID device and the hidraw node; `serial` is written as the kernel writes
    // it (with a closing line break), or not at all.
    UsbHidUnitFolders plugUsbHidUnit(const std::string& port, const std::optional<std::string>& serial, unsigned major,
                                     unsigned minor);

    // The unit pulled out: its hidraw device's links go first, then the USB device with all below
    // it, as the kernel takes them away; the hubs above stay.
    void unplugUsbHidUnit(const UsbHidUnitFolders& unit);

    // Plain file operations on paths relative to the root, for trees that are not as they should
    // be; a link or a FIFO takes the place of whatever was there.
    void writeFile(const std::string& path, const std::string& content) const;
    void symlink(const std::string& path, const std::string& target) const;
    void makeFifo(const std::string& path) const;
    void makeFolder(const std::string& path) const;
    void remove(const std::string& path) const;

private:
    ScratchFolder folder_;
    std::string root_;
};
