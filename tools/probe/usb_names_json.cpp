/*
 * Puts a device's USB port and serial into a JSON object, writing null for an empty name and the
 * device's text otherwise.
 */
#include "tools/probe/usb_names_json.h"

namespace {

void addName(JsonObject& object, const char* key, const std::string& deviceText) {
    if (deviceText.empty()) {
        object.null(key);
    } else {
        object.deviceText(key, deviceText);
    }
}

}  // namespace

void addUsbNames(JsonObject& object, const UsbNames& usb) {
    addName(object, "port", usb.port);
    addName(object, "serial", usb.serial);
}
