// The JSON strings read back by Python's strict JSON parser, as a script that reads our output
// would: each parses, and holds the device's text with only what is not UTF-8 replaced.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/device_text.h"
#include "tests/base/command_output.h"
#include "tests/base/device_text_cases.h"

namespace {

// One line per argument: the hex of the decoded string, or why it did not parse.
std::vector<std::string> decodeWithPython(const std::vector<std::string>& jsonTexts) {
    std::string command = "'" MIRALO_PYTHON3 "' '" MIRALO_JSON_STRINGS_SCRIPT "'";
    for (const auto& json : jsonTexts) command += " " + hexOf(json);
    return outputLinesOf(command);
}

TEST(DeviceTextAsJsonString, ParsesAsJsonAndHoldsTheDevicesText) {
    std::vector<std::string> jsonTexts;
    for (const auto& c : deviceTextCases) jsonTexts.push_back(deviceTextAsJsonString(c.reported));
    const std::vector<std::string> decoded = decodeWithPython(jsonTexts);
    ASSERT_EQ(decoded.size(), deviceTextCases.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        SCOPED_TRACE(deviceTextCases[i].what);
        EXPECT_EQ(decoded[i], hexOf(deviceTextCases[i].jsonHolds)) << jsonTexts[i];
    }
}

// The checker itself tells broken JSON from good, so that its "parses" means something.
TEST(DeviceTextAsJsonString, TheCheckerRefusesBrokenJson) {
    const std::vector<std::string> broken = {"\"a\nb\"", "\"a\\\"", "\"\xFF\"", "\"\\ud800\"", "\"a\" \"b\"", "42"};
    const std::vector<std::string> decoded = decodeWithPython(broken);
    ASSERT_EQ(decoded.size(), broken.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) EXPECT_EQ(decoded[i].rfind("invalid: ", 0), 0u) << broken[i];
}

}  // namespace
