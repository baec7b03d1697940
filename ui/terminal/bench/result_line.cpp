/*
 * Turns a worker's result event into the summary line a lone unit prints. The event's UTC time
 * becomes the local time that opens the line, then each summary field follows as " name=value" in
 * the outcome fields' order. Port and serial come from the bench's own reading, "removed" from a
 * JSON boolean, the rest from strings. Any other missing or mistyped field drops the whole line.
 */
#include "ui/terminal/bench/result_line.h"

#include "base/device_text.h"
#include "ui/terminal/summary_line.h"
#include "update/outcome_fields.h"

namespace {

// The summary line's fields, in their order: those of an outcome with every field present.
std::vector<std::string> summaryFieldNames() {
    // A failed outcome with its error line shown lists every field, so these names cover all the
    // line can carry; detail fields are skipped.
    UpdateOutcome everything;
    everything.result = UpdateResult::failed;
    everything.errorLineShown = true;
    std::vector<std::string> names;
    for (const OutcomeField& field : outcomeFields(everything)) {
        if (!field.detail) names.emplace_back(field.name);
    }
    return names;
}

}  // namespace

std::optional<std::time_t> resultTime(const JsonFields& result) {
    const std::string text = jsonString(result, "time");
    std::tm utc{};
    // strptime stops without complaint before trailing text, so the length of 20 rejects longer
    // strings; timegm then reads the fields as UTC.
    if (text.size() != 20 || strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc) == nullptr) return std::nullopt;
    return timegm(&utc);
}

std::optional<std::string> summaryLineOfResult(const JsonFields& result, const UsbNames& usb) {
    const std::optional<std::time_t> finished = resultTime(result);
    if (!finished) return std::nullopt;
    std::string line = localTimeOfSummary(*finished);
    for (const std::string& name : summaryFieldNames()) {
        const auto found = result.find(name);
        std::string value;
        if (name == "port" || name == "serial") {
            const std::string& text = name == "port" ? usb.port : usb.serial;
            // An empty port or serial is written as "-", so the field keeps its place.
            value = text.empty() ? "-" : deviceTextAsKeyValue(text);
        } else if (name == "removed") {
            if (found == result.end() || found->second.kind != JsonValue::Kind::boolean) return std::nullopt;
            value = found->second.number != 0 ? "yes" : "no";
        } else if (found == result.end()) {
            // Only the error codes are left out where the failure box shows none.
            if (name == "error") continue;
            return std::nullopt;
        } else if (found->second.kind == JsonValue::Kind::string) {
            value = fieldWord(found->second.string);
        } else {
            return std::nullopt;
        }
        line += ' ' + name + '=' + value;
    }
    return line;
}
