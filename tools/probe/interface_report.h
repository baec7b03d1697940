// The support report's view of the HID interfaces: each with its ids and report lengths and
// whether this user may open it, and which programming units another program holds. Opens,
// reads, tries a unit's claim and closes; sends nothing.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "link/hid_transport.h"

struct InterfaceSurvey {
    bool listed = false;                     // false: the list could not be made
    std::vector<std::u16string> unitsInUse;  // programming units another program holds
};

// "  PATH VVVV:PPPP in=N out=M open: yes" per interface (ids "????:????" where neither the list
// nor the open interface tells them), "open: no (REASON)" for one this user may not open, and
// " in-use: held by another program" after a unit that another program has claimed.
InterfaceSurvey printInterfaceAccess(HidTransport& transport, std::ostream& out);
