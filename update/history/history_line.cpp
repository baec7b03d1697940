/*
 * Builds one history line from an outcome, and splits a line back into its pairs. historyLine puts
 * time, program and version before the outcome's pairs, details included. historyFields accepts a
 * line only when every blank-separated word is a name=value pair and both "time" and "removed" are
 * among them.
 */
#include "update/history/history_line.h"

#include "update/outcome_fields.h"

std::string historyTimeText(std::time_t when) {
    // "-" stays when the time cannot be turned into UTC; the 32 bytes hold the 20-character stamp
    // and its terminator.
    char time[32] = "-";
    std::tm utc{};
#ifdef _WIN32
    if (gmtime_s(&utc, &when) == 0) std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
#else
    if (gmtime_r(&when, &utc) != nullptr) std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
#endif
    return time;
}

std::string historyLine(const UpdateOutcome& outcome, const std::string& program, const std::string& programVersion,
                        std::time_t when) {
    std::string line =
        "time=" + historyTimeText(when) + " program=" + fieldWord(program) + " version=" + fieldWord(programVersion);
    line += ' ';
    line += outcomePairs(outcome, true);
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
        // A word without '=' or with an empty name rejects the whole line, so two blanks in a row
        // or a bare word give the empty map, not part of one.
        if (equals == std::string::npos || equals == 0) return {};
        // A name that comes twice keeps its later value.
        fields[pair.substr(0, equals)] = pair.substr(equals + 1);
        start = end + 1;
    }
    // Every line the history writes begins with its time and ends with the removal flag; a line
    // cut short has no end.
    if (fields.count("time") == 0 || fields.count("removed") == 0) return {};
    return fields;
}
