/*
 * Writes a unit's members into a JSON object: the USB names as device text or null, the model from
 * the device table, and firmware versions only where identification could have read them, ending
 * with the state.
 */
#include "ui/unit_json.h"

#include "base/utf_text.h"
#include "link/device_table.h"

namespace {

void addName(JsonObject& object, const char* key, const std::string& deviceText) {
    // An empty text becomes null rather than an empty string.
    if (deviceText.empty()) {
        object.null(key);
    } else {
        object.deviceText(key, deviceText);
    }
}

// Identification reads the ESC only from a unit in its normal mode with an ESC ready; otherwise
// the ESC's fields hold nothing it said.
bool escAnswered(const SeenUnit& unit) {
    // Only these two state words mean the ESC was read; any other state leaves the ESC fields null
    // even when the unit was identified.
    return unit.identified && (unit.state == "ready" || unit.state == "incompatible");
}

}  // namespace

void addUsbNames(JsonObject& object, const UsbNames& usb) {
    addName(object, "port", usb.port);
    addName(object, "serial", usb.serial);
}

void addUnitMembers(JsonObject& object, const SeenUnit& unit) {
    object.deviceText("node", unit.node);
    addUsbNames(object, unit.usb);
    if (const UnitModel* model = findUnitModel(unitVendorId, unit.productId)) {
        object.text("model", printableUtf8(model->name));
    } else {
        object.null("model");
    }
    const UnitSnapshot& said = unit.snapshot;
    if (unit.identified) {
        object.text("unit-version", versionText(said.unitFirmwareVersion));
    } else {
        object.null("unit-version");
    }
    if (escAnswered(unit)) {
        object.text("bootloader", versionText(said.escBootloaderVersion))
            .text("esc-type", escTypeText(said.escTypeCode))
            .text("esc-before", escFirmwareText(said.escFirmwareVersion));
    } else {
        object.null("bootloader").null("esc-type").null("esc-before");
    }
    object.text("state", unit.state);
}
