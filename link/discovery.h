// Finding the programming unit among the HID interfaces and identifying it and its ESC.
#pragma once

#include "link/unit_connection.h"

// What discovery saw on the way besides its result.
struct DiscoveryNotes {
    // A listed interface was a programming unit by its ids, but this user may not open it.
    bool unitClosedToUser = false;
};

// Resets the record, walks the interfaces, opens the first of vendor unitVendorId with
// product 1 or 2, and identifies it. 0, -1 (no list), -4 (no unit) or identifyUnit's result.
// Where the listing tells the ids, interfaces of other devices are not opened at all.
CommandResult findAndOpenUnit(UnitConnection& connection, DiscoveryNotes* notes = nullptr);
// Learns the report lengths and reads the unit's and the ESC's identification.
CommandResult identifyUnit(UnitConnection& connection);
