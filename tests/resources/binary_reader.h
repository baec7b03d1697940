// Little-endian field reads from resource bytes, bounds-checked by the caller's size checks.
#pragma once

#include <cstddef>
#include <cstdint>

inline std::uint16_t readU16(const std::uint8_t* p, std::size_t offset) {
    return static_cast<std::uint16_t>(p[offset] | p[offset + 1] << 8);
}

inline std::uint32_t readU32(const std::uint8_t* p, std::size_t offset) {
    return static_cast<std::uint32_t>(readU16(p, offset)) | static_cast<std::uint32_t>(readU16(p, offset + 2)) << 16;
}

inline std::int32_t readI32(const std::uint8_t* p, std::size_t offset) {
    return static_cast<std::int32_t>(readU32(p, offset));
}
