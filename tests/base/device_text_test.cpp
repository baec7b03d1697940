// Text from a device made harmless for each place it goes: a crafted serial number can neither
// add a line or a key to a key=value line, nor send a control to a terminal, nor break JSON.
#include "base/device_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf_text.h"
#include "tests/base/device_text_cases.h"

namespace {

// The code points of valid UTF-8 text; empty with a failure for text that is not valid UTF-8.
std::vector<char32_t> codePointsOfValidUtf8(const std::string& text) {
    std::vector<char32_t> codes;
    std::string again;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t code = decodeUtf8(text, pos);
        appendUtf8(again, code);
        codes.push_back(code);
    }
    // Decoding replaces every invalid byte, so only valid UTF-8 comes back byte for byte.
    EXPECT_EQ(again, text) << "not valid UTF-8";
    return codes;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

TEST(DeviceTextAsKeyValue, IsOneTokenOfPrintableAsciiThatGivesTheBytesBack) {
    for (const auto& c : deviceTextCases) {
        SCOPED_TRACE(c.what);
        const std::string value = deviceTextAsKeyValue(c.reported);
        EXPECT_EQ(value, c.keyValue);
        for (const char byte : value) {
            EXPECT_TRUE(byte > ' ' && byte < 0x7F && byte != '=') << "byte " << int(static_cast<std::uint8_t>(byte));
        }
        std::string back = "left over";
        ASSERT_TRUE(deviceTextFromKeyValue(value, back));
        EXPECT_EQ(back, c.reported);

        // In a line, the value stays one value of its own key.
        const std::string line = "port=1-3.2 serial=" + value + " result=ok";
        EXPECT_EQ(split(line, '\n').size(), 1u);
        const std::vector<std::string> fields = split(line, ' ');
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[1], "serial=" + value);
        for (const auto& field : fields) EXPECT_EQ(split(field, '=').size(), 2u) << field;
    }
}

TEST(DeviceTextFromKeyValue, RefusesWhatTheEscapingCannotHaveMade) {
    std::string back = "kept";
    for (const char* value : {"%", "%4", "a%4", "%G0", "%4G", "a b", "a=b", "a\nb", "a\x1B", "\xC3\xA4", "%%41"}) {
        EXPECT_FALSE(deviceTextFromKeyValue(value, back)) << value;
        EXPECT_EQ(back, "kept");
    }
    ASSERT_TRUE(deviceTextFromKeyValue("ger%c3%a4t", back)) << "hex digits in either case";
    EXPECT_EQ(back, "ger\xC3\xA4t");
}

TEST(DeviceTextForTerminal, IsUtf8WithoutAnyControl) {
    for (const auto& c : deviceTextCases) {
        SCOPED_TRACE(c.what);
        const std::string shown = deviceTextForTerminal(c.reported);
        EXPECT_EQ(shown, c.terminal);
        for (const char byte : shown) {
            const auto value = static_cast<std::uint8_t>(byte);
            EXPECT_TRUE(value >= 0x20 && value != 0x7F) << "byte " << int(value);
        }
        for (const char32_t code : codePointsOfValidUtf8(shown)) {
            EXPECT_FALSE(code >= 0x80 && code <= 0x9F) << "C1 control U+" << std::hex << std::uint32_t(code);
        }
    }
}

TEST(DeviceTextAsJsonString, IsOneQuotedStringWithEveryControlEscaped) {
    struct Exact {
        std::string reported;
        std::string json;
    };
    const Exact exact[] = {
        {"A\r\nB\t", R"("A\r\nB\t")"},
        {"\x1B[2J\x7F", R"("\u001B[2J\u007F")"},
        {"\xC2\x9B\x9B", "\"\\u009B\xEF\xBF\xBD\""},
        {"say \"a\\b\"", R"("say \"a\\b\"")"},
        {std::string("\0\b\f", 3), R"("\u0000\b\f")"},
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
    };
    for (const auto& e : exact) EXPECT_EQ(deviceTextAsJsonString(e.reported), e.json);

    for (const auto& c : deviceTextCases) {
        SCOPED_TRACE(c.what);
        const std::string json = deviceTextAsJsonString(c.reported);
        ASSERT_GE(json.size(), 2u);
        EXPECT_EQ(json.front(), '"');
        EXPECT_EQ(json.back(), '"');
        for (const char32_t code : codePointsOfValidUtf8(json)) {
            EXPECT_FALSE(code < 0x20 || (code >= 0x7F && code <= 0x9F))
                << "raw control U+" << std::hex << std::uint32_t(code);
        }
    }
}

}  // namespace
