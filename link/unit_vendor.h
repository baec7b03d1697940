// USB identity of the programming units.
#pragma once

#include <cstdint>

constexpr std::uint16_t unitVendorId = 0x2F5A;
constexpr std::uint16_t tunepuckProductId = 1;
constexpr std::uint16_t tuneCubeProductId = 2;

// Vendor first, then product 1, then product 2.
constexpr bool isProgrammingUnit(std::uint16_t vendorId, std::uint16_t productId) {
    return vendorId == unitVendorId && (productId == tunepuckProductId || productId == tuneCubeProductId);
}
