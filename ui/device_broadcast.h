// The header that comes with a Windows device arrival or removal: size, device type, a
// reserved word, the interface class id, then the interface path as a zero-terminated UTF-16
// string 28 bytes into the structure. The Windows window turns it into a device event here,
// at its edge; nothing past it sees the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/device_event.h"

constexpr std::uint32_t deviceArrival = 0x8000;
constexpr std::uint32_t deviceRemoveComplete = 0x8004;
constexpr std::uint32_t deviceTypeInterface = 5;

struct DeviceInterfaceBroadcast {
    std::uint32_t size;
    std::uint32_t deviceType;
    std::uint32_t reserved;
    std::uint8_t classId[16];
    char16_t name[1];  // the path continues past the end of the structure
};
static_assert(offsetof(DeviceInterfaceBroadcast, name) == 28);

// Whether the dialog answers a device-change event as handled: an arrival or a removal,
// whatever it carries and whenever it comes.
bool isArrivalOrRemoval(std::uint32_t eventCode);
// The arrival or removal of a device interface that the event announces; nothing for other
// events, other device types, or no header.
std::optional<DeviceEvent> deviceEventFromBroadcast(std::uint32_t eventCode, const void* header);
