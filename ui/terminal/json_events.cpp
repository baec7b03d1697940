#include "ui/terminal/json_events.h"

#include <cstdio>

#include "base/json_object.h"
#include "base/utf_text.h"
#include "link/device_table.h"
#include "update/history/history_line.h"
#include "update/outcome_fields.h"
#include "version.h"

namespace {

JsonObject eventNamingUnit(const char* event, const std::string& node, const UsbNames& usb) {
    JsonObject object;
    object.number("schema", jsonSchema).text("event", event).deviceText("node", node);
    if (usb.port.empty()) {
        object.null("port");
    } else {
        object.deviceText("port", usb.port);
    }
    if (usb.serial.empty()) {
        object.null("serial");
    } else {
        object.deviceText("serial", usb.serial);
    }
    return object;
}

std::string hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

std::string unitEventJson(const SeenUnit& unit) {
    JsonObject object = eventNamingUnit("unit", unit.node, unit.usb);
    const UnitModel* model = findUnitModel(unitVendorId, unit.productId);
    if (model != nullptr) {
        object.text("model", printableUtf8(model->name));
    } else {
        object.null("model");
    }
    if (unit.identified) {
        const UnitSnapshot& identity = unit.snapshot;
        object.text("unit-version", versionText(identity.unitFirmwareVersion))
            .text("bootloader", versionText(identity.escBootloaderVersion))
            .text("esc-type", hex8(identity.escTypeCode))
            .text("esc-before", identity.escFirmwareVersion == noFirmwareVersion
                                    ? std::string("none")
                                    : versionText(identity.escFirmwareVersion));
    } else {
        object.null("unit-version").null("bootloader").null("esc-type").null("esc-before");
    }
    return object.text("state", unit.state).str();
}

std::string progressEventJson(const UnitProgress& progress) {
    return eventNamingUnit("progress", progress.node, progress.usb)
        .number("percent", progress.percent)
        .number("blocks", progress.blocksSent)
        .number("blocks-total", progress.blocksTotal)
        .number("ms-left", progress.msLeft)
        .str();
}

std::string resultEventJson(const std::string& node, const UpdateOutcome& outcome, const std::string& program,
                            std::time_t finished) {
    JsonObject object = eventNamingUnit("result", node, outcome.unit.usb);
    object.text("time", historyTimeText(finished)).text("program", program).text("version", miraloVersion);
    for (const OutcomeField& field : outcomeFields(outcome)) {
        const std::string name = field.name;
        // Named with the unit above, as the device's own text.
        if (name == "port" || name == "serial") continue;
        if (name == "duration-ms") {
            object.number(field.name, outcome.durationMs);
        } else if (name == "removed") {
            object.boolean(field.name, outcome.unitRemoved);
        } else {
            object.text(field.name, field.value);
        }
    }
    return object.str();
}

std::string endEventJson(const RunCounts& counts, int status) {
    return JsonObject()
        .number("schema", jsonSchema)
        .text("event", "end")
        .number("status", status)
        .number("units", counts.units)
        .number("updated", counts.updated)
        .number("failed", counts.failed)
        .number("not-ready", counts.notReady)
        .str();
}
