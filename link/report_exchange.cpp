#include "link/report_exchange.h"

#include <cstring>

#include "link/pause.h"

CommandResult exchangeReports(UnitConnection& connection, ReportFrame& request, ReportFrame& reply,
                              std::uint32_t replyDelayMs) {
    if (!unitIsOpen(connection)) return resultNoUnit;
    // Whatever the record holds, nothing is written or read beyond the frames.
    if (!fitsReportFrame(connection.outputReportLength) || !fitsReportFrame(connection.inputReportLength))
        return resultNoUnit;

    HidTransport& transport = hidTransport();
    // Replies carry no sequence number: whatever waits now answers no request of this one.
    transport.discardPendingReports(connection.handle);
    const bool written = transport.writeReport(connection.handle, request, connection.outputReportLength);
    noteUnitContact();
    if (!written) return resultWriteFailed;

    if (replyDelayMs != 0) pauseMs(replyDelayMs);

    // A short reply must not show bytes of an earlier one.
    std::memset(reply, 0, reportFrameSize);
    reply[0] = replyReportId;
    const bool read = transport.readReport(connection.handle, reply, connection.inputReportLength);
    noteUnitContact();
    if (!read) return resultReadFailed;
    return resultOk;
}
