/*
 * Turns a Windows device-change event and its header into a device event. The header's fields are
 * copied out with memcpy at the structure's offsets, so the sender's buffer need not be aligned
 * for them.
 */
#include "ui/device_broadcast.h"

#include <cstring>

bool isArrivalOrRemoval(std::uint32_t eventCode) {
    return eventCode == deviceArrival || eventCode == deviceRemoveComplete;
}

std::optional<DeviceEvent> deviceEventFromBroadcast(std::uint32_t eventCode, const void* header) {
    if (!isArrivalOrRemoval(eventCode) || header == nullptr) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(header);
    std::uint32_t deviceType = 0;
    std::memcpy(&deviceType, bytes + offsetof(DeviceInterfaceBroadcast, deviceType), sizeof deviceType);
    if (deviceType != deviceTypeInterface) return std::nullopt;

    // Read a character at a time: the path follows the header wherever the sender put it.
    DeviceEvent event{eventCode == deviceArrival ? DeviceChange::arrived : DeviceChange::removed, {}};
    // The loop has no bound of its own: the path must end in a zero character.
    for (const std::uint8_t* at = bytes + offsetof(DeviceInterfaceBroadcast, name);; at += sizeof(char16_t)) {
        char16_t c = 0;
        std::memcpy(&c, at, sizeof c);
        if (c == u'\0') break;
        event.path.push_back(c);
    }
    return event;
}
