// A device node plugged in or pulled out, as the value every front end hands to the main
// dialog's device handling. It is made at the edge, from what the platform reports: libudev's
// actions on Linux, the device-change broadcast on Windows (ui/device_broadcast.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class DeviceChange : std::uint8_t { arrived, removed };

struct DeviceEvent {
    DeviceChange change;
    std::u16string path;
};

// An arrival for "add", a removal for "remove", nothing for other actions.
std::optional<DeviceChange> deviceChangeForAction(const char* action);

// A device node path (UTF-8) as the UTF-16 text the link uses for device paths.
std::u16string devicePathFromNode(const char* node);
