// The events' one-line JSON objects: what the writer puts out the reader takes back, device text
// included, and what is not one flat object is refused rather than half read.
#include "base/json_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonObject, WhatIsWrittenIsReadBackWithItsKinds) {
    const std::string serial = std::string("A\r\nB\x1b[2J\xc2\x9b=\" \\") + "\xff\xfe";
    const std::string line = JsonObject()
                                 .number("schema", 1)
                                 .text("event", "unit")
                                 .deviceText("serial", serial)
                                 .number("ms-left", -5)
                                 .boolean("removed", true)
                                 .boolean("forced", false)
                                 .null("port")
                                 .str();
    // The serial holds a line break and an escape byte, so finding neither in the line shows that
    // deviceText escapes them rather than copying them raw.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    // Reading gives back an optional map of key to kinded value; an empty optional stands for a
    // refused line, so later lookups dereference only after the check.
    const auto fields = readFlatJsonObject(line);
    ASSERT_TRUE(fields.has_value()) << line;
    EXPECT_EQ(jsonNumber(*fields, "schema"), 1);
    EXPECT_EQ(jsonString(*fields, "event"), "unit");
    // Controls come back as sent; bytes that are not UTF-8 as U+FFFD.
    EXPECT_EQ(jsonString(*fields, "serial"), std::string("A\r\nB\x1b[2J\xc2\x9b=\" \\") + "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(jsonNumber(*fields, "ms-left"), -5);
    // A boolean keeps its own kind, yet jsonNumber still reads it, true as 1 and false as 0.
    EXPECT_EQ(fields->at("removed").kind, JsonValue::Kind::boolean);
    EXPECT_EQ(jsonNumber(*fields, "removed"), 1);
    EXPECT_EQ(jsonNumber(*fields, "forced"), 0);
    EXPECT_EQ(fields->at("port").kind, JsonValue::Kind::null);
    // A null field counts as absent for jsonString, which then returns the fallback given.
    EXPECT_EQ(jsonString(*fields, "port", "fallback"), "fallback");
}

TEST(JsonObject, ReadsEscapesAndSurrogatePairs) {
    // Blanks around every token are allowed. A valid surrogate pair joins into one four-byte UTF-8
    // character, while the lone low surrogate in "b" becomes U+FFFD followed by the x.
    const auto fields = readFlatJsonObject(R"( { "a" : "\u00e4\ud83d\ude00\/\t" , "b":"\udc00x" } )");
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(jsonString(*fields, "a"), "\xc3\xa4\xf0\x9f\x98\x80/\t");
    EXPECT_EQ(jsonString(*fields, "b"), "\xef\xbf\xbdx");
}

TEST(JsonObject, RefusesWhatIsNotOneFlatObject) {
    // Each entry must be refused whole: nesting, arrays, fractions, leading zeros, raw newlines in
    // strings, unknown escapes, trailing commas, bare keys and a number past the signed 64-bit
    // range.
    const char* const notObjects[] = {
        "",
        R"({"schema":1,"event":"progr)",  // torn by a crash
        R"({"a":1} {"b":2})",
        R"({"a":{"b":1}})",
        R"({"a":[1]})",
        R"({"a":1.5})",
        R"({"a":01})",
        R"({"a":"x
"})",
        R"({"a":"\q"})",
        R"({"a":1,})",
        R"({a:1})",
        "[1]",
        R"({"a":12345678901234567890})",
    };
    for (const char* text : notObjects) EXPECT_FALSE(readFlatJsonObject(text).has_value()) << text;
    // The empty object is the smallest flat object and is accepted.
    EXPECT_TRUE(readFlatJsonObject("{}").has_value());
}

TEST(JsonObject, NestsWhatItWroteItself) {
    const std::string inner = JsonObject().text("port", "1-3.2").str();
    // raw puts its text in unquoted, and jsonArray joins items with commas and no blanks, as the
    // expected line shows.
    const std::string outer = JsonObject().raw("units", jsonArray({inner, inner})).str();
    EXPECT_EQ(outer, R"({"units":[{"port":"1-3.2"},{"port":"1-3.2"}]})");
}

}  // namespace
