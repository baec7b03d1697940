#include "ui/terminal/summary_line.h"

#include "base/utf_text.h"
#include "link/device_table.h"
#include "ui/connection_state.h"

namespace {

constexpr std::uint16_t noFirmwareVersion = 0xFFFF;

// As the version fields show it.
std::string versionText(std::uint32_t version) {
    char16_t text[32];
    formatVersion(version, text, 32);
    return printableUtf8(text);
}

}  // namespace

std::string summaryLine(const UpdateOutcome& outcome, std::time_t finished) {
    char when[40] = "-";
    std::tm local{};
    if (localtime_r(&finished, &local) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S%z", &local);
    const UnitModel* model = findUnitModel(unitVendorId, outcome.unit.productId);
    const std::uint16_t escBefore = outcome.unit.escFirmwareVersion;

    std::string line = when;
    line += " unit=" + (model != nullptr ? printableUtf8(model->name) : std::string("-"));
    line += " unit-version=" + versionText(outcome.unit.unitFirmwareVersion);
    line += " esc-before=" + (escBefore == noFirmwareVersion ? std::string("none") : versionText(escBefore));
    line += " image=" + versionText(outcome.imageVersion);
    line += std::string(" result=") + updateResultName(outcome.result);
    line += std::string(" step=") + updateStepName(outcome.failedStep);
    const std::string codes = failureCodes(outcome);
    if (!codes.empty()) line += " error=" + codes;
    line += " blocks=" + std::to_string(outcome.blocksSent) + "/" + std::to_string(outcome.blocksTotal);
    line += std::string(" removed=") + (outcome.unitRemoved ? "yes" : "no");
    return line;
}
