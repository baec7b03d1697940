// The header that comes with a device arrival or removal: size, device type, a reserved
// word, the interface class id, then the interface path as a zero-terminated UTF-16 string
// 28 bytes into the structure. The Windows notification has this layout, and the Linux
// hot-plug monitor builds the same.
#pragma once

#include <cstddef>
#include <cstdint>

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
