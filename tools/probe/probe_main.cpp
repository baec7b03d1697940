// miralo60-probe: lists the HID interfaces and identifies the programming unit, sending
// nothing beyond what identification sends.
#include <iostream>

#include "link/hidraw/hidraw_transport.h"
#include "link/unit_connection.h"
#include "tools/probe/probe_report.h"

int main() {
    emptyConnection(unitConnection);
    HidrawTransport transport;
    return runProbe(transport, std::cout);
}
