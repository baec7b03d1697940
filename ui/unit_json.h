// A unit in JSON, as the flasher's unit event and the probe's report both name it, so that a
// script reads a unit the same way from either program.
#pragma once

#include "base/json_object.h"
#include "link/hid_transport.h"
#include "ui/unit_survey.h"

// "port" and "serial": the device's text made valid JSON whatever it holds; null where empty.
void addUsbNames(JsonObject& object, const UsbNames& usb);

// "node", "port", "serial", "model" (null for a product the device table does not know),
// "unit-version" (null where the unit was not identified), "bootloader", "esc-type" and
// "esc-before" (null where no ESC answered: a unit in its own bootloader, no ESC ready;
// "none" for an ESC without firmware) and "state".
void addUnitMembers(JsonObject& object, const SeenUnit& unit);
