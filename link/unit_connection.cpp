// The connection record and its reset.
#include "link/unit_connection.h"

#include "link/byte_order.h"

// Field order: handle invalid, path null, every number zero, both ESC blocks empty.
UnitConnection unitConnection = {invalidDeviceHandle, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0};

// Bytes 4 and 5 of the info block, low byte first: 0x02, 0x01 read as 0x0102.
std::uint16_t escFirmwareVersion(const UnitConnection& connection) { return readLe16(&connection.escInfoBlock[4]); }

void setEscFirmwareVersion(UnitConnection& connection, std::uint16_t version) {
    connection.escInfoBlock[4] = static_cast<std::uint8_t>(version & 0xFF);
    connection.escInfoBlock[5] = static_cast<std::uint8_t>(version >> 8);
}

std::uint32_t escTypeCode(const UnitConnection& connection) { return readLe32(&connection.escTypeBlock[0]); }

std::uint32_t escBootloaderVersion(const UnitConnection& connection) { return readLe32(&connection.escTypeBlock[4]); }

bool unitIsOpen(const UnitConnection& connection) { return connection.handle != invalidDeviceHandle; }

void emptyConnection(UnitConnection& connection) {
    connection = UnitConnection{};
    // Set after the zeroing, since unitIsOpen compares with invalidDeviceHandle, not with zero.
    connection.handle = invalidDeviceHandle;
}

void resetConnection(UnitConnection& connection) {
    // Closed before the wipe loses the handle; a never-opened record skips this and deletes a null
    // path, which does nothing.
    if (unitIsOpen(connection)) hidTransport().close(connection.handle);
    delete[] connection.devicePath;
    emptyConnection(connection);
}
