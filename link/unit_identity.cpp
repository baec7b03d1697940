/*
 * Turns the connection record's versions and ESC codes into the values and text shown for a unit.
 * A snapshot gathers the numbers, with the USB names added only when a device path is known; the
 * text helpers render versions as dotted decimals and the type code as hex.
 */
#include "link/unit_identity.h"

#include <cstdio>

#include "base/utf_text.h"
#include "base/wide_text.h"

namespace {

// Room for "255.255.255" and more.
constexpr int versionBufferSize = 32;

}  // namespace

// A reported version whose low byte is 0 is shifted down a byte: 0x01020300 becomes 0x010203.
std::uint32_t shownUnitVersion(std::uint32_t reported) { return (reported & 0xFF) == 0 ? reported >> 8 : reported; }

void formatVersion(std::uint32_t version, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return;
    buffer[0] = u'\0';
    // B2 is never shown; B3 only when it is set.
    if (version >= 0x1000000) {
        appendDecimal(buffer, capacity, version >> 24);
        appendBounded(buffer, capacity, u".");
    }
    appendDecimal(buffer, capacity, (version >> 8) & 0xFF);
    appendBounded(buffer, capacity, u".");
    appendDecimal(buffer, capacity, version & 0xFF);
}

UnitSnapshot snapshotOf(const UnitConnection& connection) {
    UnitSnapshot unit;
    unit.productId = connection.productId;
    unit.unitFirmwareVersion = shownUnitVersion(connection.unitFirmwareVersion);
    unit.escTypeCode = escTypeCode(connection);
    unit.escBootloaderVersion = escBootloaderVersion(connection);
    unit.escFirmwareVersion = escFirmwareVersion(connection);
    if (connection.devicePath != nullptr) unit.usb = hidTransport().usbNamesOf(connection.devicePath);
    return unit;
}

std::string versionText(std::uint32_t version) {
    char16_t text[versionBufferSize];
    formatVersion(version, text, versionBufferSize);
    return printableUtf8(text);
}

std::string escTypeText(std::uint32_t typeCode) {
    char text[16];
    // Always eight hex digits with leading zeros, e.g. 0x0000ABCD.
    std::snprintf(text, sizeof text, "0x%08X", typeCode);
    return text;
}

std::string escFirmwareText(std::uint16_t version) {
    return version == noFirmwareVersion ? std::string("none") : versionText(version);
}
