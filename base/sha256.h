// SHA-256, for recording and checking the digest of the firmware image and for naming it to
// users and support.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The digest of `length` bytes as 64 lower-case hex digits.
std::string sha256Hex(const std::uint8_t* data, std::size_t length);
