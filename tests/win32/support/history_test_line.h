// A history line that says which program appended it and its number there, written alike by
// the history tests and history_append_tool, and read back with historyFields.
#pragma once

#include <string>

inline std::string historyTestLine(const std::string& program, int number) {
    return "time=2026-12-13T05:00:12Z program=" + program + " n=" + std::to_string(number) + " removed=no";
}
