/*
 * Prefixes the outcome's key=value pairs with the finish time as local ISO 8601 with its offset,
 * or with "-" when localtime_r fails.
 */
#include "ui/terminal/summary_line.h"

#include "update/outcome_fields.h"

std::string localTimeOfSummary(std::time_t finished) {
    char when[40] = "-";
    std::tm local{};
    if (localtime_r(&finished, &local) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S%z", &local);
    return when;
}

std::string summaryLine(const UpdateOutcome& outcome, std::time_t finished) {
    std::string line = localTimeOfSummary(finished);
    line += ' ';
    line += outcomePairs(outcome, false);
    return line;
}
