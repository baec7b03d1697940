// What the program knows about the hardware, as data: the programming units it talks to and
// the ESC types it updates. Discovery, the window, the probe, the simulated unit, the tests
// and the packaging's hardware lists all read it from here.
#pragma once

#include <cstdint>

// The maker's USB vendor id, under which both units enumerate.
constexpr std::uint16_t unitVendorId = 0x2F5A;

struct UnitModel {
    std::uint16_t productId;  // USB product id under unitVendorId
    const char16_t* name;     // shown in the unit label and by the probe
};

// In the order discovery compares the product id.
inline constexpr UnitModel unitModels[] = {
    {1, u"TUNEPUCK"},
    {2, u"TUNE-CUBE"},
};
constexpr std::uint16_t tunepuckProductId = unitModels[0].productId;
constexpr std::uint16_t tuneCubeProductId = unitModels[1].productId;

struct EscModel {
    std::uint32_t typeCode;  // the ESC type block's first word
    const char16_t* name;    // the model the firmware image is for
};

// ESC types that the carried firmware image fits.
inline constexpr EscModel acceptedEscModels[] = {
    {0x0F065046, u"MIRALO 60"},
    {0x0A064046, u"MIRALO 60"},
};

// The model the image is for, as the window title and the messages name it.
inline constexpr const char16_t* escModelName = acceptedEscModels[0].name;

// The unit's ESC link state when an ESC bootloader is connected and ready for commands.
constexpr std::uint16_t escLinkReady = 3;

// The unit model with these USB ids, or null: the vendor id is compared first.
const UnitModel* findUnitModel(std::uint16_t vendorId, std::uint16_t productId);
constexpr bool isProgrammingUnit(std::uint16_t vendorId, std::uint16_t productId) {
    if (vendorId != unitVendorId) return false;
    for (const UnitModel& model : unitModels)
        if (model.productId == productId) return true;
    return false;
}
// The accepted ESC model with this type code, or null.
const EscModel* findAcceptedEsc(std::uint32_t typeCode);
