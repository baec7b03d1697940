// The connection record, its reset and the one-request, one-reply exchange.
#include "link/unit_connection.h"

#include <cstring>

#include "link/byte_order.h"
#include "link/commands.h"
#include "link/pause.h"

UnitConnection unitConnection = {invalidDeviceHandle, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0};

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
    connection.handle = invalidDeviceHandle;
}

void resetConnection(UnitConnection& connection) {
    if (unitIsOpen(connection)) hidTransport().close(connection.handle);
    delete[] connection.devicePath;
    emptyConnection(connection);
}

CommandResult exchangeReports(UnitConnection& connection, ReportFrame& request, ReportFrame& reply,
                              bool pauseBeforeReply) {
    if (!unitIsOpen(connection)) return resultNoUnit;
    // Whatever the record holds, nothing is written or read beyond the frames.
    if (!fitsReportFrame(connection.outputReportLength) || !fitsReportFrame(connection.inputReportLength))
        return resultNoUnit;

    HidTransport& transport = hidTransport();
    const bool written = transport.writeReport(connection.handle, request, connection.outputReportLength);
    noteUnitContact();
    if (!written) return resultWriteFailed;

    // The erase only answers once the ESC has had time for it.
    if (pauseBeforeReply) pauseMs(eraseReplyDelayMs);

    // A short reply must not show bytes of an earlier one.
    std::memset(reply, 0, reportFrameSize);
    reply[0] = replyReportId;
    const bool read = transport.readReport(connection.handle, reply, connection.inputReportLength);
    noteUnitContact();
    if (!read) return resultReadFailed;
    return resultOk;
}
