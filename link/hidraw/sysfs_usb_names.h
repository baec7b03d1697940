// The USB port and serial number of the unit behind a hidraw node, read from sysfs the way udev
// walks it: from the node's device up through the HID device and the USB interface to the USB
// device. libudev reads only the machine's own /sys, so the walk is ours and takes the sysfs
// root as a parameter: the same code reads /sys on a real machine and a test's tree elsewhere.
#pragma once

#include <string>

#include "link/hid_transport.h"

// The names of the USB device that carries the hidraw node with character device number
// `major`:`minor`, looked up under `sysfsRoot` ("/sys"). A node that is no USB HID device (a
// virtual one, one over Bluetooth, a test's FUSE node) and a tree that is not as the kernel makes
// it give empty names; nothing here fails.
UsbNames usbNamesOfHidrawDevice(const std::string& sysfsRoot, unsigned major, unsigned minor);

// The same for the hidraw device the kernel named `kernelName` ("hidraw3"), found through its
// class folder: for nodes that stand in for the kernel's under the same name (a test's FUSE node).
UsbNames usbNamesOfHidrawName(const std::string& sysfsRoot, const std::string& kernelName);

// The same for a node given by its path: empty names unless it is a character device.
UsbNames usbNamesOfHidrawNode(const std::string& sysfsRoot, const std::string& nodePath);

// Whether a name is a USB port path as the kernel writes it: bus, dash, then the port on each hub
// down from the root, dot-separated ("2-1", "1-3.2").
bool isUsbPortPath(const std::string& name);
