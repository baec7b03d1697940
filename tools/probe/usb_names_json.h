// The USB port and serial number in a JSON object, as every object of the probe's report holds
// them: the device's text made valid JSON whatever it holds, null where the name is empty.
#pragma once

#include "base/json_object.h"
#include "link/hid_transport.h"

void addUsbNames(JsonObject& object, const UsbNames& usb);
