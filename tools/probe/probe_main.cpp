// miralo60-probe: lists the HID interfaces and identifies the programming unit, sending
// nothing beyond what identification sends; or prints the support report, sending nothing; or
// prints the interfaces and the units as one JSON object.
#include <iostream>
#include <optional>

#include "link/hidraw/hidraw_stand_in.h"
#include "link/hidraw/hidraw_transport.h"
#include "link/unit_connection.h"
#include "tools/probe/json_report.h"
#include "tools/probe/probe_options.h"
#include "tools/probe/probe_report.h"
#include "tools/probe/support_report.h"

int main(int argc, char** argv) {
    const ProbeOptions options = parseProbeOptions(argc, argv, std::cout, std::cerr);
    if (options.exitAt >= 0) return options.exitAt;
    emptyConnection(unitConnection);
    // The machine's nodes, or a folder with a sysfs tree that stands in for them, as for the flasher.
    const std::optional<HidrawStandIn> standIn = hidrawStandInFromEnvironment();
    HidrawTransport transport =
        standIn ? HidrawTransport::standingInFor(standIn->folder, standIn->sysfsRoot) : HidrawTransport();
    if (options.report) return printSupportReport(transport, standardReportSources(), std::cout);
    if (options.json) return printJsonReport(transport, std::cout);
    return runProbe(transport, std::cout);
}
