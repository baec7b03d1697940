#include "update/history/history_line.h"

#include <cstdio>

#include "base/utf_text.h"
#include "link/device_table.h"
#include "ui/connection_state.h"

namespace {

constexpr std::uint16_t noFirmwareVersion = 0xFFFF;

std::string versionText(std::uint32_t version) {
    char16_t text[32];
    formatVersion(version, text, 32);
    return printableUtf8(text);
}

std::string hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// One word whatever it holds: blanks and '=' would break the pairs.
std::string word(std::string value) {
    if (value.empty()) return "-";
    for (char& c : value) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=') c = '_';
    }
    return value;
}

}  // namespace

std::string historyLine(const UpdateOutcome& outcome, const std::string& program, const std::string& programVersion,
                        std::time_t when) {
    char time[32] = "-";
    std::tm utc{};
#ifdef _WIN32
    if (gmtime_s(&utc, &when) == 0) std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
#else
    if (gmtime_r(&when, &utc) != nullptr) std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
#endif
    const UnitModel* model = findUnitModel(unitVendorId, outcome.unit.productId);
    const std::string escBefore =
        outcome.unit.escFirmwareVersion == noFirmwareVersion ? "none" : versionText(outcome.unit.escFirmwareVersion);

    std::string line = std::string("time=") + time + " program=" + word(program) + " version=" + word(programVersion);
    line += " unit=" + (model != nullptr ? word(printableUtf8(model->name)) : std::string("-"));
    line += " unit-version=" + versionText(outcome.unit.unitFirmwareVersion);
    line += " esc-type=" + hex8(outcome.unit.escTypeCode);
    line += " bootloader=" + versionText(outcome.unit.escBootloaderVersion);
    line += " esc-before=" + escBefore;
    line += " image=" + versionText(outcome.imageVersion);
    line += std::string(" result=") + updateResultName(outcome.result);
    line += std::string(" step=") + updateStepName(outcome.failedStep);
    const std::string codes = failureCodes(outcome);
    if (!codes.empty()) line += " error=" + codes;
    line += " blocks=" + std::to_string(outcome.blocksSent) + "/" + std::to_string(outcome.blocksTotal);
    line += " duration-ms=" + std::to_string(outcome.durationMs);
    line += std::string(" removed=") + (outcome.unitRemoved ? "yes" : "no");
    return line;
}

std::map<std::string, std::string> historyFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string pair = line.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) return {};
        fields[pair.substr(0, equals)] = pair.substr(equals + 1);
        start = end + 1;
    }
    // Every line the history writes begins with its time and ends with the removal flag; a line
    // cut short has no end.
    if (fields.count("time") == 0 || fields.count("removed") == 0) return {};
    return fields;
}
