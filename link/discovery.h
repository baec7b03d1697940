// Finding the programming unit among the HID interfaces and identifying it and its ESC.
#pragma once

#include "link/unit_connection.h"

// Resets the record, walks the interfaces, opens the first of vendor unitVendorId with
// product 1 or 2, and identifies it. 0, -1 (no list), -4 (no unit) or identifyUnit's result.
CommandResult findAndOpenUnit(UnitConnection& connection);
// Learns the report lengths and reads the unit's and the ESC's identification.
CommandResult identifyUnit(UnitConnection& connection);
