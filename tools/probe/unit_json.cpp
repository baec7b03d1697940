#include "tools/probe/unit_json.h"

#include <cstdio>

#include "base/json_object.h"
#include "base/utf_text.h"
#include "link/device_table.h"
#include "link/unit_identity.h"
#include "tools/probe/usb_names_json.h"

namespace {

std::string hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Identification reads the ESC only from a unit in its normal mode with an ESC ready; otherwise
// the ESC's fields hold nothing it said.
bool escAnswered(const SurveyedUnit& unit) {
    return unit.identified && (unit.state == SurveyedState::ready || unit.state == SurveyedState::incompatibleEsc);
}

}  // namespace

std::string unitJson(const SurveyedUnit& unit) {
    JsonObject object;
    object.deviceText("node", printableUtf8(unit.path));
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
            .text("esc-type", hex8(said.escTypeCode))
            .text("esc-before", said.escFirmwareVersion == noFirmwareVersion ? std::string("none")
                                                                             : versionText(said.escFirmwareVersion));
    } else {
        object.null("bootloader").null("esc-type").null("esc-before");
    }
    object.text("state", surveyedStateName(unit.state));
    return object.str();
}
