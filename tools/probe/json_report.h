// miralo60-probe --json: the interfaces and the programming units as one JSON object on one
// line, for scripts and benches. Every interface is opened, read and closed; every unit is
// claimed, identified and let go as discovery would take it, and one that another program
// holds is sent nothing. The keys are the same in every language.
#pragma once

#include <ostream>

#include "link/hid_transport.h"

// {"schema":1,"program":"miralo60-probe","version":..,"interfaces":[..],"units":[..]} and a line
// break; when the interface list cannot be made, both arrays empty and "error" saying why.
// Exit status 0 when the list was made (with or without a unit), 1 otherwise.
int printJsonReport(HidTransport& transport, std::ostream& out);
