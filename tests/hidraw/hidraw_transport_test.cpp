// The hidraw backend where it needs no device node.
#include "link/hidraw/hidraw_transport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf_text.h"
#include "link/device_table.h"

namespace {

// A HID_ID property as udev gives it: bus, vendor and product in hex.
std::string hidId(unsigned bus, unsigned vendor, unsigned product, const char* tail = "") {
    // The fields are upper-case hex: bus padded to 4 digits, vendor and product to 8 each, so
    // hidId(5, 0x046D, 0xB010) gives "0005:0000046D:0000B010", matching the second literal case
    // below; any tail is appended unchanged.
    char text[64];
    std::snprintf(text, sizeof text, "%04X:%08X:%08X%s", bus, vendor, product, tail);
    return text;
}

TEST(HidIdProperty, ParsesVendorAndProduct) {
    struct Case {
        std::string text;
        bool ok;
        std::uint16_t vendor, product;
    };
    // The first 13 characters of this text are the bus, a colon and the 8-digit vendor field, so
    // substr(0, 13) below ends before the product's colon.
    const std::string unitId = hidId(3, unitVendorId, tuneCubeProductId);
    const Case cases[] = {
        {unitId, true, unitVendorId, tuneCubeProductId},
        {"0005:0000046D:0000B010", true, 0x046D, 0xB010},
        {hidId(3, 0x10000u | unitVendorId, tuneCubeProductId), false, 0, 0},  // vendor wider than 16 bits
        {unitId.substr(0, 13), false, 0, 0},                                  // no product
        {hidId(3, unitVendorId, tuneCubeProductId, "x"), false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both ids start as values no case expects, so a successful parse must overwrite both;
        // after a failed parse nothing is checked about them.
        HidAttributes ids{0x1111, 0x2222};
        EXPECT_EQ(parseHidId(c.text.c_str(), ids), c.ok);
        if (c.ok) {
            EXPECT_EQ(ids.vendorId, c.vendor);
            EXPECT_EQ(ids.productId, c.product);
        }
    }
    HidAttributes ids;
    // A null text pointer is refused like an unparseable one.
    EXPECT_FALSE(parseHidId(nullptr, ids));
}

TEST(DevicePathText, RoundTripsBetweenUtf8AndUtf16) {
    // ASCII only, a two-byte UTF-8 letter, and a four-byte sequence that needs a surrogate pair in
    // UTF-16; each must come back byte for byte.
    const std::string paths[] = {"/dev/hidraw0", "/tmp/gerät/hidraw0", "/tmp/\xF0\x9F\x94\x8C/hidraw1"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        std::string back;
        ASSERT_TRUE(utf8FromUtf16(utf16FromUtf8(path), back));
        EXPECT_EQ(back, path);
    }
    EXPECT_EQ(utf16FromUtf8("/dev/h\xC3\xA4"), u"/dev/h\u00E4");
    // Bytes that are not UTF-8 become U+FFFD instead of being misread.
    EXPECT_EQ(utf16FromUtf8("a\xFF"
                            "b\xC3"),
              u"a\uFFFDb\uFFFD");
    // The overlong two-byte form yields one U+FFFD per byte rather than being read as a single
    // character.
    EXPECT_EQ(utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong '/'
    std::string out;
    // A lone high surrogate, and a low surrogate with no high one before it, cannot become UTF-8,
    // so the conversion reports failure; what is left in out is not checked.
    EXPECT_FALSE(utf8FromUtf16(std::u16string(1, char16_t(0xD800)), out));
    EXPECT_FALSE(utf8FromUtf16(std::u16string(1, char16_t(0xDC00)) + u"x", out));
}

TEST(HidrawTransport, InvalidHandlesFailWithBadDescriptor) {
    HidrawTransport backend(10);
    HidAttributes attributes;
    HidCapabilities capabilities;
    // Sixty bytes with the first set to 1 and the rest zero; the content does not matter because
    // every call must fail on the handle first.
    std::uint8_t report[60] = {1};
    // Besides the invalid handle, 2^40 is too large for an int file descriptor, and it must get
    // the same EBADF.
    for (DeviceHandle handle : {invalidDeviceHandle, DeviceHandle{1} << 40}) {
        SCOPED_TRACE(handle);
        EXPECT_FALSE(backend.getAttributes(handle, attributes));
        EXPECT_EQ(backend.lastError(), static_cast<std::uint32_t>(EBADF));
        EXPECT_FALSE(backend.getCapabilities(handle, capabilities));
        EXPECT_FALSE(backend.writeReport(handle, report, sizeof report));
        EXPECT_FALSE(backend.readReport(handle, report, sizeof report));
        EXPECT_EQ(backend.lastError(), static_cast<std::uint32_t>(EBADF));
    }
}

TEST(HidrawTransport, OpenOfAMissingOrUnnameablePathFails) {
    HidrawTransport backend(10);
    EXPECT_EQ(backend.open(u"/nonexistent/hidraw9"), invalidDeviceHandle);
    EXPECT_EQ(backend.lastError(), static_cast<std::uint32_t>(ENOENT));
    // The unpaired surrogate leaves the path with no UTF-8 form, so open fails; its error code is
    // not checked.
    EXPECT_EQ(backend.open(std::u16string(u"/dev/hid") + char16_t(0xD800)), invalidDeviceHandle);
    // The length 11 keeps the embedded NUL, so the text begins with "/dev/null", which exists;
    // opening it would mean the path was cut at the NUL.
    EXPECT_EQ(backend.open(std::u16string(u"/dev/null\0x", 11)), invalidDeviceHandle);
}

TEST(HidrawTransport, ListsIdsWhereUdevKnowsThem) {
    // The first extra node carries udev ids; the second has all-zero ids, which must be listed as
    // unknown.
    HidrawTransport backend(10, {{u"/tmp/a/hidraw0", {0x2F5A, 2}}, {u"/tmp/b/hidraw0", {}}});
    std::vector<ListedInterface> interfaces;
    ASSERT_TRUE(backend.listInterfacesWithIds(interfaces));
    ASSERT_GE(interfaces.size(), 2u);
    // Interfaces the machine already has come first, so the two extra nodes are the last two
    // entries.
    const ListedInterface& known = interfaces[interfaces.size() - 2];
    EXPECT_TRUE(known.idsKnown);
    EXPECT_EQ(known.ids.vendorId, 0x2F5A);
    EXPECT_EQ(known.ids.productId, 2);
    EXPECT_FALSE(interfaces.back().idsKnown);
    // Only EACCES and EPERM count as permission errors; EIO stands for any other errno.
    EXPECT_TRUE(backend.isPermissionError(EACCES));
    EXPECT_TRUE(backend.isPermissionError(EPERM));
    EXPECT_FALSE(backend.isPermissionError(EIO));
}

TEST(HidrawTransport, ListsTheExtraNodesAfterUdevs) {
    HidrawTransport backend(10, {{u"/tmp/a/hidraw0", {}}, {u"/tmp/b/hidraw0", {}}});
    std::vector<std::u16string> paths;
    ASSERT_TRUE(backend.listInterfaces(paths));
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[paths.size() - 2], u"/tmp/a/hidraw0");
    EXPECT_EQ(paths.back(), u"/tmp/b/hidraw0");
}

// A node named on the command line is listed alone, whatever else udev knows.
TEST(HidrawTransport, ListsOnlyTheNamedNodesWhenAsked) {
    // With extraOnly, udev's own nodes are left out and the one named node is the whole listing.
    HidrawTransport backend(10, {{u"/tmp/a/hidraw0", {}}}, HidrawListing::extraOnly);
    std::vector<std::u16string> paths;
    ASSERT_TRUE(backend.listInterfaces(paths));
    EXPECT_EQ(paths, std::vector<std::u16string>{u"/tmp/a/hidraw0"});
}

// Nodes that are no HID device of udev's keep their path and get no ids.
TEST(HidrawTransport, DescribesNodesUdevDoesNotKnowWithoutIds) {
    // A character device that is not HID, a missing path and a directory each keep their path,
    // converted to UTF-16, with zero ids.
    for (const char* path : {"/dev/null", "/nonexistent/hidraw9", "/tmp"}) {
        SCOPED_TRACE(path);
        const HidrawExtraNode node = describeHidrawNode(path);
        EXPECT_EQ(node.path, utf16FromUtf8(path));
        EXPECT_EQ(node.udevIds.vendorId, 0);
        EXPECT_EQ(node.udevIds.productId, 0);
    }
}

}  // namespace
