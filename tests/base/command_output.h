// The lines a command prints, for tests that let another program (Python's strict JSON parser)
// judge what ours wrote. The command must end with status 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

inline std::vector<std::string> outputLinesOf(const std::string& command) {
    std::vector<std::string> lines;
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    std::string line;
    for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    EXPECT_EQ(::pclose(output), 0) << command;
    return lines;
}
