/*
 * Builds the one-line JSON strings of the --json events with JsonObject, each beginning with the
 * schema number and the event name. The unit, progress and result events get the node and the USB
 * names through eventNamingUnit. The end event names no unit and carries only counts and the exit
 * status. A result event turns the outcome's history fields into typed JSON members.
 */
#include "ui/terminal/json_events.h"

#include <cstdio>

#include "base/json_object.h"
#include "base/utf_text.h"
#include "ui/unit_json.h"
#include "update/history/history_line.h"
#include "update/outcome_fields.h"
#include "version.h"

namespace {

JsonObject eventNamingUnit(const char* event, const std::string& node, const UsbNames& usb) {
    JsonObject object;
    object.number("schema", jsonSchema).text("event", event).deviceText("node", node);
    addUsbNames(object, usb);
    return object;
}

}  // namespace

std::string unitEventJson(const SeenUnit& unit) {
    JsonObject object;
    object.number("schema", jsonSchema).text("event", "unit");
    addUnitMembers(object, unit);
    return object.str();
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
    // The same fields as the history line: port and serial are skipped, the duration and the
    // removal get typed values, and every other field stays a string.
    for (const OutcomeField& field : outcomeFields(outcome)) {
        const std::string name = field.name;
        // Named with the unit above, as the device's own text.
        if (name == "port" || name == "serial") continue;
        if (name == "duration-ms") {
            // The value is taken from the outcome itself rather than from the field's text, so
            // that it is written as a JSON number.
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
