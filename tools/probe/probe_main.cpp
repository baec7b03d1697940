// miralo60-probe: lists the HID interfaces and identifies the programming unit, sending
// nothing beyond what identification sends; or prints the support report, sending nothing.
#include <iostream>

#include "link/hidraw/hidraw_transport.h"
#include "link/unit_connection.h"
#include "tools/probe/probe_options.h"
#include "tools/probe/probe_report.h"
#include "tools/probe/support_report.h"

int main(int argc, char** argv) {
    const ProbeOptions options = parseProbeOptions(argc, argv, std::cout, std::cerr);
    if (options.exitAt >= 0) return options.exitAt;
    emptyConnection(unitConnection);
    HidrawTransport transport;
    if (options.report) return printSupportReport(transport, standardReportSources(), std::cout);
    return runProbe(transport, std::cout);
}
