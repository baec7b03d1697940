// The Windows HID transport against the HID interfaces Wine itself provides (a virtual mouse
// and keyboard of vendor 0x845E): enumeration, open, attributes, capabilities, the bounded
// read, the claim of an interface, and discovery walking past them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/device_table.h"
#include "link/discovery.h"
#include "link/win32/win32_hid_transport.h"
#include "tests/win32/support/claim_tool.h"

namespace {

constexpr std::uint16_t wineVirtualVendor = 0x845E;

struct OpenedInterface {
    std::u16string path;
    HidAttributes attributes;
    HidCapabilities capabilities;
};

// Every listed interface that opens, with its attributes and capabilities.
std::vector<OpenedInterface> openEveryInterface(Win32HidTransport& transport) {
    std::vector<std::u16string> paths;
    EXPECT_TRUE(transport.listInterfaces(paths));
    std::vector<OpenedInterface> opened;
    for (const auto& path : paths) {
        const DeviceHandle handle = transport.open(path);
        if (handle == invalidDeviceHandle) continue;
        OpenedInterface entry{path, {}, {}};
        EXPECT_TRUE(transport.getAttributes(handle, entry.attributes));
        EXPECT_TRUE(transport.getCapabilities(handle, entry.capabilities));
        transport.close(handle);
        opened.push_back(entry);
    }
    return opened;
}

TEST(Win32HidTransport, ListsAndOpensWinesVirtualMouseAndKeyboard) {
    Win32HidTransport transport;
    const auto opened = openEveryInterface(transport);
    std::vector<std::uint16_t> wineProducts;
    for (const auto& entry : opened) {
        EXPECT_FALSE(entry.path.empty());
        EXPECT_GT(entry.capabilities.inputReportByteLength, 0u) << "input length of a HID interface";
        if (entry.attributes.vendorId == wineVirtualVendor) wineProducts.push_back(entry.attributes.productId);
    }
    std::sort(wineProducts.begin(), wineProducts.end());
    EXPECT_EQ(wineProducts, (std::vector<std::uint16_t>{1, 2})) << "Wine's mouse (1) and keyboard (2)";
}

TEST(Win32HidTransport, OpeningAMissingPathFailsWithTheSystemsReason) {
    Win32HidTransport transport;
    const DeviceHandle handle =
        transport.open(u"\\\\?\\hid#vid_2f5a&pid_0001#0&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    EXPECT_EQ(handle, invalidDeviceHandle);
    EXPECT_NE(transport.lastError(), 0u);
}

TEST(Win32HidTransport, AReadWithoutAReportTimesOutAndAWriteTheDeviceRefusesFails) {
    // A short wait stands in for the program's ten seconds: the mouse sends nothing.
    Win32HidTransport transport(50);
    std::vector<std::u16string> paths;
    ASSERT_TRUE(transport.listInterfaces(paths));
    DeviceHandle handle = invalidDeviceHandle;
    HidCapabilities capabilities;
    for (const auto& path : paths) {
        handle = transport.open(path);
        HidAttributes attributes;
        if (handle != invalidDeviceHandle && transport.getAttributes(handle, attributes) &&
            attributes.vendorId == wineVirtualVendor && attributes.productId == 1 &&
            transport.getCapabilities(handle, capabilities))
            break;
        transport.close(handle);
        handle = invalidDeviceHandle;
    }
    ASSERT_NE(handle, invalidDeviceHandle) << "Wine's virtual mouse";
    std::vector<std::uint8_t> report(capabilities.inputReportByteLength, 0xAA);
    EXPECT_FALSE(transport.readReport(handle, report.data(), static_cast<std::uint32_t>(report.size())));
    EXPECT_EQ(transport.lastError(), static_cast<std::uint32_t>(ERROR_TIMEOUT));
    // After the cancel nothing writes into the buffer any more, and the handle still works.
    EXPECT_FALSE(transport.readReport(handle, report.data(), static_cast<std::uint32_t>(report.size())));
    EXPECT_EQ(transport.lastError(), static_cast<std::uint32_t>(ERROR_TIMEOUT));

    // The mouse takes no output report: the write fails and says why.
    const std::uint8_t request[60] = {1, 0x08};
    EXPECT_FALSE(transport.writeReport(handle, request, sizeof request));
    EXPECT_NE(transport.lastError(), 0u);
    EXPECT_NE(transport.lastError(), static_cast<std::uint32_t>(ERROR_TIMEOUT));
    transport.close(handle);
}

// The transfers themselves, on a message pipe that stands in for the unit: a request reaches
// the other end whole, and a reply waiting there comes back whole into the frame.
TEST(Win32HidTransport, ReportsCrossWholeInBothDirections) {
    const wchar_t pipeName[] = L"\\\\.\\pipe\\miralo60-transport-test";
    HANDLE unitEnd = CreateNamedPipeW(pipeName, PIPE_ACCESS_DUPLEX,
                                      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(unitEnd, INVALID_HANDLE_VALUE);
    Win32HidTransport transport;
    const DeviceHandle handle = transport.open(u"\\\\.\\pipe\\miralo60-transport-test");
    ASSERT_NE(handle, invalidDeviceHandle) << transport.lastError();

    std::uint8_t request[60];
    for (std::uint8_t i = 0; i < sizeof request; ++i) request[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_TRUE(transport.writeReport(handle, request, sizeof request));
    std::uint8_t received[64] = {};
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(unitEnd, received, sizeof received, &count, nullptr));
    EXPECT_EQ(count, sizeof request);
    EXPECT_TRUE(std::equal(request, request + sizeof request, received));

    std::uint8_t reply[44];
    for (std::uint8_t i = 0; i < sizeof reply; ++i) reply[i] = static_cast<std::uint8_t>(0x80 + i);
    ASSERT_TRUE(WriteFile(unitEnd, reply, sizeof reply, &count, nullptr));
    std::uint8_t frame[60] = {};
    EXPECT_TRUE(transport.readReport(handle, frame, sizeof frame));
    EXPECT_TRUE(std::equal(reply, reply + sizeof reply, frame));
    EXPECT_TRUE(std::all_of(frame + sizeof reply, frame + sizeof frame, [](std::uint8_t b) { return b == 0; }));

    transport.close(handle);
    CloseHandle(unitEnd);
}

// Wine's virtual mouse's path, as listed.
std::u16string winesMousePath(Win32HidTransport& transport) {
    for (const auto& entry : openEveryInterface(transport))
        if (entry.attributes.vendorId == wineVirtualVendor && entry.attributes.productId == 1) return entry.path;
    return u"";
}

// The claim goes with the handle it was taken through: a second handle of this process and
// another process are refused while it is open, and take it once it is closed.
TEST(Win32HidTransport, AClaimHoldsWhileItsHandleIsOpen) {
    Win32HidTransport transport;
    const std::u16string path = winesMousePath(transport);
    ASSERT_FALSE(path.empty()) << "Wine's virtual mouse";
    const DeviceHandle first = transport.open(path);
    const DeviceHandle second = transport.open(path);
    ASSERT_NE(first, invalidDeviceHandle);
    ASSERT_NE(second, invalidDeviceHandle);

    EXPECT_EQ(transport.claimUnit(first, path), UnitClaim::claimed);
    EXPECT_EQ(transport.claimUnit(second, path), UnitClaim::heldByAnother);
    EXPECT_EQ(transport.lastError(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(claimFromAnotherProcess(path), UnitClaim::heldByAnother);

    transport.close(first);
    EXPECT_EQ(transport.claimUnit(second, path), UnitClaim::claimed) << "the first handle's claim went with it";
    transport.close(second);
    EXPECT_EQ(claimFromAnotherProcess(path), UnitClaim::claimed);
}

TEST(Win32HidTransport, DiscoveryWalksPastWinesDevicesAndFindsNoUnit) {
    Win32HidTransport transport;
    useHidTransport(&transport);
    UnitConnection connection;
    emptyConnection(connection);
    EXPECT_EQ(findAndOpenUnit(connection), resultUnitNotFound);
    EXPECT_FALSE(unitIsOpen(connection));
    EXPECT_EQ(connection.devicePath, nullptr);
    useHidTransport(nullptr);
}

}  // namespace
