/*
 * Builds a small copy of the /sys layout under a temporary folder, for code that reads device
 * folders, uevent files and links. Each device gets a uevent file and a relative subsystem link,
 * and each hidraw node is also linked from dev/char/<major:minor> and class/hidraw/<name>.
 * plugUsbHidUnit lays out a path from a PCI controller through a root hub and one hub per port
 * step down to a HID interface and its hidraw node, making shared ancestors only when they are
 * absent; unplugUsbHidUnit takes away that unit's links and USB device folder but keeps the hubs.
 * Every helper takes paths relative to root_ and records failures with ADD_FAILURE instead of
 * throwing.
 */
#include "tests/hidraw/sysfs_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The kernel's links are relative, so the tree reads the same wherever it lies.
std::string relativeTarget(const std::string& linkPath, const std::string& target) {
    std::string up;
    for (char c : linkPath) {
        if (c == '/') up += "../";
    }
    return up + target;
}

// Masking to 16 bits keeps the text at four digits, well inside the buffer; 5 gives 0005.
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

}  // namespace

// A missing temporary folder is reported but not fatal; the top folders are made up front so later
// links into them resolve.
SysfsTree::SysfsTree() {
    if (folder_.path().empty()) ADD_FAILURE() << "no temporary folder for the sysfs tree";
    root_ = (folder_.path() / "sys").string();
    for (const char* folder : {"devices", "dev/char", "bus/usb", "bus/hid", "bus/pci", "class/hidraw", "class/misc",
                               "class/bluetooth", "bus/bluetooth"}) {
        makeFolder(folder);
    }
}

void SysfsTree::addDevice(const std::string& path, const std::string& subsystemFolder, const std::string& uevent) {
    makeFolder(path);
    writeFile(path + "/uevent", uevent);
    const std::string link = path + "/subsystem";
    symlink(link, relativeTarget(link, subsystemFolder));
}

std::string SysfsTree::addHidraw(const std::string& parent, const std::string& name, unsigned major, unsigned minor) {
    const std::string path = parent + "/hidraw/" + name;
    const std::string number = std::to_string(major) + ":" + std::to_string(minor);
    addDevice(path, "class/hidraw",
              "MAJOR=" + std::to_string(major) + "\nMINOR=" + std::to_string(minor) + "\nDEVNAME=" + name + "\n");
    writeFile(path + "/dev", number + "\n");
    // From parent/hidraw/name, two levels up is the parent, which is where the device link must
    // lead.
    symlink(path + "/device", "../..");
    symlink("dev/char/" + number, relativeTarget("dev/char/" + number, path));
    symlink("class/hidraw/" + name, relativeTarget("class/hidraw/" + name, path));
    return path;
}

UsbHidUnitFolders SysfsTree::plugUsbHidUnit(const std::string& port, const std::optional<std::string>& serial,
                                            unsigned major, unsigned minor) {
    // The controller and the hubs are made once and then left alone, as the kernel leaves them
    // while units come and go below: a program that reads them meanwhile never finds them half made.
    const auto present = [&](const std::string& path) {
        return std::filesystem::exists(root_ + "/" + path + "/uevent");
    };
    const std::string controller = "devices/pci0000:00/0000:00:14.0";
    if (!present(controller))
        addDevice(controller, "bus/pci", "DRIVER=xhci_hcd\nPCI_CLASS=C0330\nPCI_SLOT_NAME=0000:00:14.0\n");
    // The port has the form bus-devpath, for example 1-2.3: bus 1, devpath 2.3.
    const std::size_t dash = port.find('-');
    const std::string bus = port.substr(0, dash);
    const auto usbDevice = [&](const std::string& path, const std::string& devpath) {
        addDevice(path, "bus/usb", "DEVTYPE=usb_device\nDRIVER=usb\nBUSNUM=00" + bus + "\n");
        writeFile(path + "/busnum", bus + "\n");
        writeFile(path + "/devpath", devpath + "\n");
    };
    // The root hub, then one hub per port on the way down, the unit last.
    std::string path = controller + "/usb" + bus;
    if (!present(path)) usbDevice(path, "0");
    const std::string devpath = port.substr(dash + 1);
    // For devpath 2.3 the first pass makes hub 1-2 under usb1, skipping it if present, and the
    // second, with no dot left, makes the unit 1-2.3 and stops; the unit is written even if it
    // exists.
    for (std::size_t dot = devpath.find('.');; dot = devpath.find('.', dot + 1)) {
        const std::string hops = devpath.substr(0, dot);
        path += "/" + bus + "-" + hops;
        if (dot == std::string::npos) {
            usbDevice(path, hops);
            break;
        }
        if (present(path)) continue;
        usbDevice(path, hops);
        writeFile(path + "/idVendor", "1a40\n");
        writeFile(path + "/idProduct", "0101\n");
    }
    UsbHidUnitFolders unit;
    unit.usbDevice = path;
    writeFile(path + "/idVendor", "2f5a\n");
    writeFile(path + "/idProduct", "0002\n");
    writeFile(path + "/product", "TUNE-CUBE\n");
    if (serial) writeFile(path + "/serial", *serial + "\n");

    unit.interface = path + "/" + port + ":1.0";
    addDevice(unit.interface, "bus/usb", "DEVTYPE=usb_interface\nDRIVER=usbhid\nINTERFACE=3/0/0\n");
    writeFile(unit.interface + "/bInterfaceClass", "03\n");
    // The HID folder's suffix is minor plus one in four hex digits, so minor 0 gives .0001.
    unit.hid = unit.interface + "/0003:2F5A:0002." + hex4(minor + 1);
    addDevice(
        unit.hid, "bus/hid",
        "DRIVER=hid-generic\nHID_ID=0003:00002F5A:00000002\nHID_NAME=ZELMARIN TUNE-CUBE\nHID_PHYS=usb-0000:00:14.0-" +
            port.substr(dash + 1) + "/input0\n");
    unit.hidraw = addHidraw(unit.hid, "hidraw" + std::to_string(minor), major, minor);
    return unit;
}

void SysfsTree::unplugUsbHidUnit(const UsbHidUnitFolders& unit) {
    // The dev file is read first because removing the USB device folder also removes the hidraw
    // folder beneath it.
    std::ifstream numberFile(root_ + "/" + unit.hidraw + "/dev");
    std::string number;
    std::getline(numberFile, number);
    remove("class/hidraw/" + unit.hidraw.substr(unit.hidraw.rfind('/') + 1));
    if (!number.empty()) remove("dev/char/" + number);
    // Hubs and the controller stay for other units.
    remove(unit.usbDevice);
}

// Truncates any existing file; the parent folder must already exist.
void SysfsTree::writeFile(const std::string& path, const std::string& content) const {
    std::ofstream out(root_ + "/" + path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

// Takes the link path first and the target second, the reverse of ::symlink; the old entry is
// removed since ::symlink fails on a path that exists.
void SysfsTree::symlink(const std::string& path, const std::string& target) const {
    remove(path);
    if (::symlink(target.c_str(), (root_ + "/" + path).c_str()) != 0) ADD_FAILURE() << "cannot link " << path;
}

void SysfsTree::makeFifo(const std::string& path) const {
    remove(path);
    if (::mkfifo((root_ + "/" + path).c_str(), 0600) != 0) ADD_FAILURE() << "cannot make FIFO " << path;
}

void SysfsTree::makeFolder(const std::string& path) const {
    std::error_code error;
    std::filesystem::create_directories(root_ + "/" + path, error);
    if (error) ADD_FAILURE() << "cannot make folder " << path;
}

// Errors are ignored, and a path that is not there is no error.
void SysfsTree::remove(const std::string& path) const {
    std::error_code ignored;
    std::filesystem::remove_all(root_ + "/" + path, ignored);
}
