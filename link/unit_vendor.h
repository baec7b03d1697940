// USB identity of the programming units.
#pragma once

#include <cstdint>

constexpr std::uint16_t unitVendorId = 0x2F5A;
constexpr std::uint16_t tunepuckProductId = 1;
constexpr std::uint16_t tuneCubeProductId = 2;
