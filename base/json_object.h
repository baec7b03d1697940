// One JSON object on one line, as the flasher's events and the probe's report write them, and
// the reading of such an object back, as the bench's supervisor reads its workers' events. The
// objects are flat: strings, whole numbers, true, false and null; a writer may nest an object
// or an array it wrote itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class JsonObject {
public:
    // Text of the program's own (a state's name, a version): written as a JSON string.
    JsonObject& text(std::string_view key, std::string_view value);
    // Text a device chose: made valid and harmless JSON whatever it holds.
    JsonObject& deviceText(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, std::int64_t value);
    JsonObject& boolean(std::string_view key, bool value);
    JsonObject& null(std::string_view key);
    // A value that is JSON already: an object or an array written with these.
    JsonObject& raw(std::string_view key, std::string_view json);

    // "{...}", no line break.
    std::string str() const { return "{" + members_ + "}"; }

private:
    void key(std::string_view name);
    std::string members_;
};

// "[a,b,...]" of values that are JSON already.
std::string jsonArray(const std::initializer_list<std::string>& values);

struct JsonValue {
    enum class Kind : std::uint8_t { string, number, boolean, null } kind = Kind::null;
    std::string string;       // the decoded text of a string
    std::int64_t number = 0;  // a whole number; a boolean as 0 or 1
};

using JsonFields = std::map<std::string, JsonValue, std::less<>>;

// The members of one flat JSON object; nothing for text that is not one (a torn line, a nested
// value, a number with a fraction, text after the object). Strings are decoded from their
// escapes, \uXXXX pairs included; a lone surrogate becomes U+FFFD.
std::optional<JsonFields> readFlatJsonObject(std::string_view line);

// A member's string or number, or the fallback when it is missing or of another kind.
std::string jsonString(const JsonFields& fields, std::string_view key, std::string fallback = {});
std::int64_t jsonNumber(const JsonFields& fields, std::string_view key, std::int64_t fallback = 0);
