// One HID interface as the probe's JSON report lists it: its node, ids, report lengths, USB
// names, whether this user may open it, and whether its ids make it a programming unit.
// Opens, reads ids and lengths and closes again; sends nothing and claims nothing.
#pragma once

#include <string>

#include "link/hid_transport.h"

// {"node":..,"vendor-id":"2F5A","product-id":"0002","in-length":60,"out-length":60,"port":..,
// "serial":..,"open":true,"open-error":null,"unit":true}: ids as four upper-case hex digits,
// null where neither the listing nor the open interface tells them; lengths null where unknown;
// port and serial the device's text, null where empty.
std::string interfaceJson(HidTransport& transport, const ListedInterface& listed);
