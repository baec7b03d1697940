// Finding the programming unit among the HID interfaces and identifying it and its ESC.
#pragma once

#include <string>

#include "link/unit_connection.h"

// What discovery saw on the way besides its result.
struct DiscoveryNotes {
    // A listed interface was a programming unit by its ids, but this user may not open it.
    bool unitClosedToUser = false;
    // A programming unit was found that another program holds; nothing was sent to it. The
    // path of the first such unit, to try again later.
    bool unitInUse = false;
    std::u16string unitInUsePath;
};

// Resets the record, walks the interfaces, opens the first of vendor unitVendorId with
// product 1 or 2 that no other program holds, claims it, and identifies it. 0, -1 (no list), -4 (no unit) or
// identifyUnit's result. Where the listing tells the ids, interfaces of other devices are not opened at all.
CommandResult findAndOpenUnit(UnitConnection& connection, DiscoveryNotes* notes = nullptr);
// The same for the one interface at `path` alone, touching no other device: for trying again a
// unit that another program held. -4 when it is not there, not a unit, or still held.
CommandResult findAndOpenUnitAt(UnitConnection& connection, const std::u16string& path,
                                DiscoveryNotes* notes = nullptr);
// Learns the report lengths and reads the unit's and the ESC's identification.
CommandResult identifyUnit(UnitConnection& connection);
