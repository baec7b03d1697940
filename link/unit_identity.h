// How the unit and the ESC are named by their versions wherever the program shows them: the
// window's fields, the history, the terminal's lines and the probe all write them from here.
#pragma once

#include <cstdint>
#include <string>

#include "link/unit_connection.h"

// The ESC's firmware version when it holds no firmware (an erased or half-written flash).
constexpr std::uint16_t noFirmwareVersion = 0xFFFF;

// The unit's firmware version as it is shown: the unit reports its version one byte up when
// the lowest byte is unused.
std::uint32_t shownUnitVersion(std::uint32_t reported);

// Dot-separated decimal bytes: the top byte and a dot only when it is nonzero, never the
// second-highest byte. The text stays within `capacity` and is always terminated.
void formatVersion(std::uint32_t version, char16_t* buffer, int capacity);
// The same as UTF-8, for lines that are printed or written to a file.
std::string versionText(std::uint32_t version);

// The ESC's type code as every line and event writes it: "0x0A064046".
std::string escTypeText(std::uint32_t typeCode);
// The ESC's firmware version as every line and event writes it: its version text, or "none"
// when it holds no firmware.
std::string escFirmwareText(std::uint16_t version);

// What the unit and the ESC behind it say of themselves, as values.
struct UnitSnapshot {
    std::uint16_t productId = 0;
    std::uint32_t unitFirmwareVersion = 0;  // as the version field shows it (shownUnitVersion)
    std::uint32_t escTypeCode = 0;
    std::uint32_t escBootloaderVersion = 0;
    std::uint16_t escFirmwareVersion = 0;  // noFirmwareVersion: no firmware
    // The USB port it is plugged into and its serial number, where the platform tells them.
    UsbNames usb{};
};

// What the open unit's record says now, with the USB names of the interface it was opened by.
UnitSnapshot snapshotOf(const UnitConnection& connection);
