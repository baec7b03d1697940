/*
 * Maps libudev action names and device node paths to the parts of a device event; a null action
 * gives nothing, a null node an empty path.
 */
#include "ui/device_event.h"

#include <cstring>

#include "base/utf_text.h"

std::optional<DeviceChange> deviceChangeForAction(const char* action) {
    if (action == nullptr) return std::nullopt;
    if (std::strcmp(action, "add") == 0) return DeviceChange::arrived;
    if (std::strcmp(action, "remove") == 0) return DeviceChange::removed;
    return std::nullopt;
}

std::u16string devicePathFromNode(const char* node) {
    if (node == nullptr) return {};
    return utf16FromUtf8(node);
}
