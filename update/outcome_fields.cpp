/*
 * Turns an outcome into the ordered fields that the summary line and the history both write, and
 * joins them as name=value pairs. Each value comes out as one word, through fieldWord or the
 * device text helpers.
 */
#include "update/outcome_fields.h"

#include "base/device_text.h"
#include "base/utf_text.h"
#include "link/device_table.h"
#include "link/unit_identity.h"

namespace {

std::string unitName(std::uint16_t productId) {
    // A product id with no known model gives "-"; a known name is made printable UTF-8, then one
    // word.
    const UnitModel* model = findUnitModel(unitVendorId, productId);
    return model != nullptr ? fieldWord(printableUtf8(model->name)) : std::string("-");
}

}  // namespace

std::vector<OutcomeField> outcomeFields(const UpdateOutcome& outcome) {
    const UnitSnapshot& unit = outcome.unit;
    std::vector<OutcomeField> fields = {
        {"unit", unitName(unit.productId), false},
        {"unit-version", versionText(unit.unitFirmwareVersion), false},
        {"esc-type", escTypeText(unit.escTypeCode), true},
        {"bootloader", versionText(unit.escBootloaderVersion), true},
        {"esc-before", escFirmwareText(unit.escFirmwareVersion), false},
        {"image", versionText(outcome.imageVersion), false},
        {"result", updateResultName(outcome.result), false},
        {"step", updateStepName(outcome.failedStep), false},
    };
    // Only a failed step that showed its error line adds "error", placed right after "step".
    const std::string codes = failureCodes(outcome);
    if (!codes.empty()) fields.push_back({"error", codes, false});
    // Such as "491/491", or "120/491" when a block failed partway through the stream.
    fields.push_back({"blocks", std::to_string(outcome.blocksSent) + "/" + std::to_string(outcome.blocksTotal), false});
    fields.push_back({"duration-ms", std::to_string(outcome.durationMs), true});
    // The unit's place on the bench and its serial; the serial is the device's own text.
    fields.push_back({"port", unit.usb.port.empty() ? "-" : deviceTextAsKeyValue(unit.usb.port), false});
    fields.push_back({"serial", unit.usb.serial.empty() ? "-" : deviceTextAsKeyValue(unit.usb.serial), false});
    // Last: a reader tells a whole line by it.
    fields.push_back({"removed", outcome.unitRemoved ? "yes" : "no", false});
    return fields;
}

std::string outcomePairs(const UpdateOutcome& outcome, bool withDetails) {
    std::string pairs;
    for (const OutcomeField& field : outcomeFields(outcome)) {
        // The summary line leaves out esc-type, bootloader and duration-ms.
        if (field.detail && !withDetails) continue;
        // A blank goes only between pairs: there is none at the start or the end.
        if (!pairs.empty()) pairs += ' ';
        pairs += field.name;
        pairs += '=';
        pairs += field.value;
    }
    return pairs;
}

std::string fieldWord(std::string value) {
    if (value.empty()) return "-";
    for (char& c : value) {
        // Taken by copy and changed in place: "TUNE CUBE" becomes "TUNE_CUBE", and "a=b" becomes
        // "a_b".
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=') c = '_';
    }
    return value;
}
