// Turning a hot-plug event of a device node into the device-change event and interface header
// that the main dialog's device handling expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One arrival or removal of a device node.
struct DeviceEvent {
    std::uint32_t code;  // deviceArrival or deviceRemoveComplete
    std::u16string path;
};

// deviceArrival for "add", deviceRemoveComplete for "remove", nothing for other actions.
std::optional<std::uint32_t> deviceEventCodeForAction(const char* action);

// A DeviceInterfaceBroadcast of device type 5 followed by `path` as UTF-16 and a zero,
// in a buffer large enough for all of it, aligned for the header.
std::vector<std::uint32_t> makeDeviceBroadcast(const std::u16string& path);

// A device node path (UTF-8) as the UTF-16 text the link uses for device paths.
std::u16string devicePathFromNode(const char* node);
