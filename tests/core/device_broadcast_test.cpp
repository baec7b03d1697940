// The Windows device-change broadcast turned into a device event at the window's edge: which
// events and device types become arrivals and removals, and the path read whole after the
// header, whatever its length.
#include "ui/device_broadcast.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The header with the path and its terminator behind it, in storage aligned like the platform's.
std::vector<std::uint32_t> broadcast(std::uint32_t deviceType, const std::u16string& path) {
    const std::size_t pathBytes = (path.size() + 1) * sizeof(char16_t);
    std::vector<std::uint32_t> storage((28 + pathBytes + 3) / 4, 0);
    auto* bytes = reinterpret_cast<std::uint8_t*>(storage.data());
    const auto size = static_cast<std::uint32_t>(28 + pathBytes);
    std::memcpy(bytes, &size, 4);
    std::memcpy(bytes + 4, &deviceType, 4);
    std::memcpy(bytes + 28, path.c_str(), pathBytes);
    return storage;
}

TEST(DeviceBroadcast, ArrivalsAndRemovalsOfInterfacesBecomeEvents) {
    const std::u16string unit = u"\\\\?\\hid#vid_2f5a&pid_0002#7&2b1c&0&0000#{4d1e55b2}";
    const struct {
        const char* name;
        std::uint32_t eventCode;
        std::uint32_t deviceType;
        bool answered;
        std::optional<DeviceChange> change;
    } cases[] = {
        {"arrival", 0x8000, 5, true, DeviceChange::arrived},
        {"removal", 0x8004, 5, true, DeviceChange::removed},
        {"arrival of a port, not an interface", 0x8000, 3, true, std::nullopt},
        {"removal of a volume", 0x8004, 2, true, std::nullopt},
        {"removal pending", 0x8003, 5, false, std::nullopt},
        {"nodes changed", 0x0007, 5, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = broadcast(c.deviceType, unit);
        EXPECT_EQ(isArrivalOrRemoval(c.eventCode), c.answered);
        const std::optional<DeviceEvent> event = deviceEventFromBroadcast(c.eventCode, header.data());
        ASSERT_EQ(event.has_value(), c.change.has_value());
        if (!event) continue;
        EXPECT_EQ(event->change, *c.change);
        EXPECT_EQ(event->path, unit);
    }
}

TEST(DeviceBroadcast, ThePathIsReadWholeAndNoHeaderIsNoEvent) {
    for (const std::u16string& path : {std::u16string(u"/dev/hidraw3"), std::u16string(), std::u16string(200, u'x')}) {
        const auto header = broadcast(5, path);
        const std::optional<DeviceEvent> event = deviceEventFromBroadcast(0x8004, header.data());
        ASSERT_TRUE(event.has_value()) << path.size();
        EXPECT_EQ(event->path, path);
    }
    EXPECT_FALSE(deviceEventFromBroadcast(0x8000, nullptr).has_value());
    EXPECT_FALSE(deviceEventFromBroadcast(0x8004, nullptr).has_value());
}

}  // namespace
