// What the diagnostic probe prints: one line per HID interface, and for the programming unit
// found by discovery what identification learned. Everything goes to a stream so that tests
// can run it against a simulated transport.
#pragma once

#include <cstdint>
#include <ostream>

#include "link/hid_transport.h"
#include "link/unit_connection.h"

// "PATH VVVV:PPPP in=N out=M" per interface (ids upper-case hex, lengths decimal), with
// " in-use: held by another program" after a programming unit that another program has
// claimed, or "PATH open-failed: REASON" when it cannot be opened. Opens, reads ids and
// lengths, tries a unit's claim, closes; sends no report. False when the interface list cannot
// be made.
bool printInterfaceList(HidTransport& transport, std::ostream& out);

// The identification in the record and the Command result that discovery returned.
void printIdentification(const UnitConnection& connection, CommandResult result, std::ostream& out);

// Lists the interfaces, then finds, claims, identifies and closes the unit (nothing is sent
// beyond identification); a unit that another program holds is named and sent nothing.
// Exit status: 0 when a unit was identified, 1 otherwise.
int runProbe(HidTransport& transport, std::ostream& out);
