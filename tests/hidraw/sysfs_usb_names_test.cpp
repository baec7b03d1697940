// Every unit is named by its USB port and serial number, read from a sysfs tree shaped as the
// kernel's: the walk itself, the real backend's listing over it, and trees that are not as the
// kernel makes them.
#include "link/hidraw/sysfs_usb_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/utf_text.h"
#include "link/discovery.h"
#include "link/hidraw/hidraw_transport.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/hidraw_fuse_fixture.h"
#include "tests/hidraw/sysfs_tree.h"

namespace {

using namespace std::string_literals;

// The hidraw class's character device major on a typical machine; any number does for the tree.
constexpr unsigned hidrawMajor = 244;

// What a device may put into its serial number: line breaks, a key of our lines, an escape
// sequence, the C1 control U+009B as UTF-8 and as a lone byte, bytes that are not UTF-8.
const std::string hostileSerial = "A\r\nport=9-9 \x1b[2J\"\\\xC2\x9B\x9B\xFF\xC3";

TEST(SysfsUsbNames, NamesEachUsbUnitByItsPortAndSerial) {
    struct Case {
        const char* port;
        std::optional<std::string> serial;
        unsigned minor;
    };
    const Case cases[] = {
        {"1-3.2", "MX60-0042", 0},      // behind a hub port
        {"2-1", "7F3A21", 1},           // on a root port of the second bus
        {"1-4", std::nullopt, 2},       // no serial number at all
        {"1-5.1.4", hostileSerial, 3},  // two hubs deep, with a serial that is the device's own mischief
        {"3-2", "", 4},                 // an empty serial number
    };
    SysfsTree tree;
    for (const auto& c : cases) tree.plugUsbHidUnit(c.port, c.serial, hidrawMajor, c.minor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const UsbNames names = usbNamesOfHidrawDevice(tree.root(), hidrawMajor, c.minor);
        EXPECT_EQ(names.port, c.port);
        // The raw bytes as the device reported them, without the kernel's closing line break.
        EXPECT_EQ(names.serial, c.serial.value_or(""));
    }
    EXPECT_EQ(usbNamesOfHidrawDevice(tree.root(), hidrawMajor, 99).port, "") << "a number sysfs does not know";
}

// HID devices that hang from no USB interface of their own have no port: a virtual one (uhid)
// and one over Bluetooth, even when the Bluetooth adapter is itself a USB dongle with a serial.
TEST(SysfsUsbNames, HidDevicesNotOnUsbHaveNoNames) {
    SysfsTree tree;
    tree.addDevice("devices/virtual/misc/uhid", "class/misc", "MAJOR=10\nMINOR=239\nDEVNAME=uhid\n");
    tree.addDevice("devices/virtual/misc/uhid/0003:2F5A:0002.0004", "bus/hid", "HID_ID=0003:00002F5A:00000002\n");
    tree.addHidraw("devices/virtual/misc/uhid/0003:2F5A:0002.0004", "hidraw4", hidrawMajor, 4);

    const UsbHidUnitFolders dongle = tree.plugUsbHidUnit("1-6", "DONGLE-1", hidrawMajor, 5);
    const std::string hci = dongle.interface + "/bluetooth/hci0";
    tree.addDevice(hci, "class/bluetooth", "DEVTYPE=host\n");
    tree.addDevice(hci + "/hci0:256", "bus/bluetooth", "DEVTYPE=link\n");
    tree.addDevice(hci + "/hci0:256/0005:2F5A:0002.0006", "bus/hid", "HID_ID=0005:00002F5A:00000002\n");
    tree.addHidraw(hci + "/hci0:256/0005:2F5A:0002.0006", "hidraw6", hidrawMajor, 6);

    for (unsigned minor : {4u, 6u}) {
        SCOPED_TRACE(minor);
        const UsbNames names = usbNamesOfHidrawDevice(tree.root(), hidrawMajor, minor);
        EXPECT_EQ(names.port, "");
        EXPECT_EQ(names.serial, "");
    }
    EXPECT_EQ(usbNamesOfHidrawDevice(tree.root(), hidrawMajor, 5).port, "1-6") << "the dongle's own HID interface";
}

// A tree that is not as the kernel makes it gives what can still be read safely, and never
// makes the listing wait or fail.
TEST(SysfsUsbNames, TreesNotAsTheKernelMakesThemGiveNoWrongNames) {
    using Spoil = std::function<void(SysfsTree&, const UsbHidUnitFolders&)>;
    struct Case {
        const char* what;
        Spoil spoil;
        const char* port;
        std::string serial;
    };
    SysfsTree elsewhere;
    const UsbHidUnitFolders outside = elsewhere.plugUsbHidUnit("1-9", "OUTSIDE", hidrawMajor, 0);
    const std::string number = std::to_string(hidrawMajor) + ":0";
    const Case cases[] = {
        {"as the kernel makes it", [](SysfsTree&, const UsbHidUnitFolders&) {}, "1-3.2", "S1"},
        {"no uevent at the interface, so the USB device looks like the HID device's parent",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.remove(u.interface + "/uevent"); }, "", ""},
        {"no subsystem link at the USB device",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.remove(u.usbDevice + "/subsystem"); }, "", ""},
        {"the USB device calls itself an interface",
         [](SysfsTree& t, const UsbHidUnitFolders& u) {
             t.writeFile(u.usbDevice + "/uevent", "DEVTYPE=usb_interface\n");
         },
         "", ""},
        {"the HID device is of another bus",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.symlink(u.hid + "/subsystem", "/nonexistent/bus/i2c"); }, "",
         ""},
        {"the node's folder is of another class",
         [](SysfsTree& t, const UsbHidUnitFolders& u) {
             t.symlink(u.hidraw + "/subsystem", "../../../../class/input");
         },
         "", ""},
        {"no dev attribute", [](SysfsTree& t, const UsbHidUnitFolders& u) { t.remove(u.hidraw + "/dev"); }, "", ""},
        {"a dev attribute of another number",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.writeFile(u.hidraw + "/dev", "244:1\n"); }, "", ""},
        {"no link by number", [&](SysfsTree& t, const UsbHidUnitFolders&) { t.remove("dev/char/" + number); }, "", ""},
        {"a link by number that loops",
         [&](SysfsTree& t, const UsbHidUnitFolders&) { t.symlink("dev/char/" + number, number); }, "", ""},
        {"a link by number to a well-made tree elsewhere",
         [&](SysfsTree& t, const UsbHidUnitFolders&) {
             t.symlink("dev/char/" + number, elsewhere.root() + "/" + outside.hidraw);
         },
         "", ""},
        {"no serial attribute", [](SysfsTree& t, const UsbHidUnitFolders& u) { t.remove(u.usbDevice + "/serial"); },
         "1-3.2", ""},
        {"a serial that is a FIFO nobody writes",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.makeFifo(u.usbDevice + "/serial"); }, "1-3.2", ""},
        {"a serial that is a folder",
         [](SysfsTree& t, const UsbHidUnitFolders& u) {
             t.remove(u.usbDevice + "/serial");
             t.makeFolder(u.usbDevice + "/serial");
         },
         "1-3.2", ""},
        {"a serial that links to another file",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.symlink(u.usbDevice + "/serial", "idVendor"); }, "1-3.2", ""},
        {"a serial longer than the page the kernel writes",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.writeFile(u.usbDevice + "/serial", std::string(5000, 'S')); },
         "1-3.2", ""},
        {"a serial without the closing line break",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.writeFile(u.usbDevice + "/serial", "S1"); }, "1-3.2", "S1"},
        {"a serial that itself ends in a line break",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.writeFile(u.usbDevice + "/serial", "S1\n\n"); }, "1-3.2",
         "S1\n"},
        {"a serial with a NUL byte",
         [](SysfsTree& t, const UsbHidUnitFolders& u) { t.writeFile(u.usbDevice + "/serial", "S\0001\n"s); }, "1-3.2",
         "S\0001"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SysfsTree tree;
        const UsbHidUnitFolders unit = tree.plugUsbHidUnit("1-3.2", "S1", hidrawMajor, 0);
        c.spoil(tree, unit);
        const UsbNames names = usbNamesOfHidrawDevice(tree.root(), hidrawMajor, 0);
        EXPECT_EQ(names.port, c.port);
        EXPECT_EQ(names.serial, c.serial);
    }
    EXPECT_EQ(usbNamesOfHidrawDevice("/nonexistent/sys", hidrawMajor, 0).port, "");
}

TEST(SysfsUsbNames, KnowsAPortPathByItsShape) {
    for (const char* port : {"1-3", "1-3.2", "2-1", "10-4.1.3"}) EXPECT_TRUE(isUsbPortPath(port)) << port;
    for (const char* other :
         {"", "usb1", "1-", "-3", "1-3.", "1-.3", "1-3..2", "1-3:1.0", "1-3 2", "1-3\n", "a-1", "1-a", "1-3-2"}) {
        EXPECT_FALSE(isUsbPortPath(other)) << other;
    }
}

// The real backend names the nodes it lists from the tree, a character device by its number;
// a node that is no character device (a FUSE node, a plain file) or none at all stays unnamed.
TEST(HidrawTransportUsbNames, ListsEveryNodeWithItsUsbNames) {
    struct stat null {
    }, zero{};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    ASSERT_EQ(::stat("/dev/zero", &zero), 0);
    ASSERT_TRUE(S_ISCHR(null.st_mode) && S_ISCHR(zero.st_mode));
    // Nodes every machine has stand in for hidraw nodes: only their numbers are read.
    SysfsTree tree;
    tree.plugUsbHidUnit("1-3.2", hostileSerial, major(null.st_rdev), minor(null.st_rdev));
    tree.plugUsbHidUnit("2-1", std::nullopt, major(zero.st_rdev), minor(zero.st_rdev));
    const std::string plainFile = tree.root() + "/devices/pci0000:00/0000:00:14.0/uevent";

    HidrawTransport backend(10,
                            {{u"/dev/null", {0x2F5A, 2}},
                             {u"/dev/zero", {}},
                             {utf16FromUtf8(plainFile), {}},
                             {u"/nonexistent/hidraw9", {}}},
                            HidrawListing::extraOnly, tree.root());
    std::vector<ListedInterface> interfaces;
    ASSERT_TRUE(backend.listInterfacesWithIds(interfaces));
    ASSERT_EQ(interfaces.size(), 4u);
    EXPECT_EQ(interfaces[0].path, u"/dev/null");
    EXPECT_TRUE(interfaces[0].idsKnown);
    EXPECT_EQ(interfaces[0].usb.port, "1-3.2");
    EXPECT_EQ(interfaces[0].usb.serial, hostileSerial);
    EXPECT_EQ(interfaces[1].usb.port, "2-1");
    EXPECT_EQ(interfaces[1].usb.serial, "");
    for (std::size_t i = 2; i < interfaces.size(); ++i) {
        EXPECT_EQ(interfaces[i].usb.port, "");
        EXPECT_EQ(interfaces[i].usb.serial, "");
    }

    // The machine's own /sys knows /dev/null as a memory device, not as a hidraw node.
    HidrawTransport onThisMachine(10, {{u"/dev/null", {}}}, HidrawListing::extraOnly);
    ASSERT_TRUE(onThisMachine.listInterfacesWithIds(interfaces));
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].usb.port, "");
}

// A node served through FUSE has no USB parent: it is listed unnamed and found as before.
TEST_F(HidrawFuseTest, AServedNodeIsListedWithoutUsbNamesAndStillFound) {
    SimulatedUnit unit;
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, &unit, 0}));
    useBackend(generousTimeoutMs);
    std::vector<ListedInterface> interfaces;
    ASSERT_TRUE(hidTransport().listInterfacesWithIds(interfaces));
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].path, node_->path16());
    EXPECT_EQ(interfaces[0].usb.port, "");
    EXPECT_EQ(interfaces[0].usb.serial, "");
    EXPECT_EQ(findAndOpenUnit(connection_), resultOk);
}

}  // namespace
