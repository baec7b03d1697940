#include "ui/device_event.h"

#include <cstring>

#include "base/utf_text.h"
#include "ui/device_broadcast.h"

std::optional<std::uint32_t> deviceEventCodeForAction(const char* action) {
    if (action == nullptr) return std::nullopt;
    if (std::strcmp(action, "add") == 0) return deviceArrival;
    if (std::strcmp(action, "remove") == 0) return deviceRemoveComplete;
    return std::nullopt;
}

std::vector<std::uint32_t> makeDeviceBroadcast(const std::u16string& path) {
    const std::size_t pathBytes = (path.size() + 1) * sizeof(char16_t);
    const std::size_t totalBytes = offsetof(DeviceInterfaceBroadcast, name) + pathBytes;
    std::vector<std::uint32_t> buffer((totalBytes + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t), 0);
    auto* header = reinterpret_cast<DeviceInterfaceBroadcast*>(buffer.data());
    header->size = static_cast<std::uint32_t>(totalBytes);
    header->deviceType = deviceTypeInterface;
    header->reserved = 0;
    auto* name = reinterpret_cast<char*>(buffer.data()) + offsetof(DeviceInterfaceBroadcast, name);
    std::memcpy(name, path.c_str(), pathBytes);
    return buffer;
}

std::u16string devicePathFromNode(const char* node) {
    if (node == nullptr) return {};
    return utf16FromUtf8(node);
}
