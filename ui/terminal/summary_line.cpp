#include "ui/terminal/summary_line.h"

#include "update/outcome_fields.h"

std::string summaryLine(const UpdateOutcome& outcome, std::time_t finished) {
    char when[40] = "-";
    std::tm local{};
    if (localtime_r(&finished, &local) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S%z", &local);

    std::string line = when;
    line += ' ';
    line += outcomePairs(outcome, false);
    return line;
}
