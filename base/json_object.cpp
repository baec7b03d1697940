/*
 * Builds one flat JSON object as text and reads one back. JsonObject appends each member to
 * members_ through key(), which escapes the name and puts a comma before every member but the
 * first; str() then wraps the members in braces. readFlatJsonObject drives the file-local Reader,
 * which walks a string_view with one cursor. It reads a `{`, then name, `:` and value repeated
 * while commas follow, then `}` and nothing but blanks. jsonString and jsonNumber pick typed
 * members out of the result, with a fallback.
 */
#include "base/json_object.h"

#include <cstdlib>

#include "base/device_text.h"
#include "base/utf_text.h"

// Program text passes through the same escaping as device text, so a name or version holding a
// quote or a control character still yields valid JSON.
JsonObject& JsonObject::text(std::string_view key, std::string_view value) { return deviceText(key, value); }

JsonObject& JsonObject::deviceText(std::string_view name, std::string_view value) {
    key(name);
    members_ += deviceTextAsJsonString(value);
    return *this;
}

JsonObject& JsonObject::number(std::string_view name, std::int64_t value) {
    key(name);
    members_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::boolean(std::string_view name, bool value) {
    key(name);
    members_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::null(std::string_view name) {
    key(name);
    members_ += "null";
    return *this;
}

// The json text is appended unchanged, so it must already be one complete JSON value or the object
// written is not JSON.
JsonObject& JsonObject::raw(std::string_view name, std::string_view json) {
    key(name);
    members_ += json;
    return *this;
}

void JsonObject::key(std::string_view name) {
    // members_ is empty only before the first member, so this comma separates members and never
    // follows the opening brace.
    if (!members_.empty()) members_ += ',';
    members_ += deviceTextAsJsonString(name);
    members_ += ':';
}

std::string jsonArray(const std::initializer_list<std::string>& values) {
    std::string array = "[";
    for (const std::string& value : values) {
        // The array holds more than its `[` once a value has gone in, and only then does a comma
        // come first.
        if (array.size() > 1) array += ',';
        array += value;
    }
    return array + "]";
}

namespace {

// A cursor over the line: each method consumes from at_ and returns false where the text does not
// fit. Callers give up on the first false, so where the cursor stands after a failure does not
// matter.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    void skipBlanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool take(char c) {
        skipBlanks();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool atEnd() {
        skipBlanks();
        return at_ == text_.size();
    }
    bool takeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool string(std::string& out) {
        if (!take('"')) return false;
        out.clear();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // Raw control bytes may not appear inside a JSON string. Bytes from 0x20 up, UTF-8 or
            // not, are copied as they are.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char escaped = text_[at_++];
            switch (escaped) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    char32_t code = 0;
                    if (!hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00) {
                        char32_t low = 0;
                        const std::size_t before = at_;
                        if (takeWord("\\u") && hex4(low) && low >= 0xDC00 && low < 0xE000) {
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            at_ = before;
                            code = 0xFFFD;
                        }
                    } else if (code >= 0xDC00 && code < 0xE000) {
                        // A low surrogate with no high one before it stands for no code point.
                        code = 0xFFFD;
                    }
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool value(JsonValue& out) {
        skipBlanks();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '"') {
            out.kind = JsonValue::Kind::string;
            return string(out.string);
        }
        // Words are matched at the cursor with no boundary check; anything glued to them, as in
        // `truex`, makes the caller's next take fail.
        if (takeWord("true") || takeWord("false")) {
            out.kind = JsonValue::Kind::boolean;
            // `true` and `false` start with different letters, so the first character decides
            // whether 1 or 0 is stored.
            out.number = c == 't' ? 1 : 0;
            return true;
        }
        if (takeWord("null")) {
            out.kind = JsonValue::Kind::null;
            return true;
        }
        // Whole numbers only: the events hold counts, times and statuses.
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        const std::size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        const std::size_t count = at_ - digits;
        // At most 18 digits, so even 999999999999999999 fits an int64_t and strtoll cannot
        // overflow. A leading zero is refused as JSON refuses it, though a lone 0 or -0 passes. A
        // fraction or exponent stops the digits, and the caller then fails on the `.` or `e`.
        if (count == 0 || count > 18 || (count > 1 && text_[digits] == '0')) return false;
        out.kind = JsonValue::Kind::number;
        out.number = std::strtoll(std::string(text_.substr(start, at_ - start)).c_str(), nullptr, 10);
        return true;
    }

private:
    bool hex4(char32_t& code) {
        // Fewer than four characters left means a torn escape.
        if (text_.size() - at_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<char32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<char32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<char32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<JsonFields> readFlatJsonObject(std::string_view line) {
    Reader reader(line);
    JsonFields fields;
    if (!reader.take('{')) return std::nullopt;
    if (!reader.take('}')) {
        do {
            std::string name;
            JsonValue value;
            if (!reader.string(name) || !reader.take(':') || !reader.value(value)) return std::nullopt;
            // A repeated name keeps the value that came last.
            fields[name] = std::move(value);
        } while (reader.take(','));
        if (!reader.take('}')) return std::nullopt;
    }
    // Blanks may follow the closing brace; anything else makes the line no object.
    if (!reader.atEnd()) return std::nullopt;
    return fields;
}

std::string jsonString(const JsonFields& fields, std::string_view key, std::string fallback) {
    const auto found = fields.find(key);
    if (found == fields.end() || found->second.kind != JsonValue::Kind::string) return fallback;
    return found->second.string;
}

std::int64_t jsonNumber(const JsonFields& fields, std::string_view key, std::int64_t fallback) {
    const auto found = fields.find(key);
    // A boolean is not refused here, so it reads as 0 or 1.
    if (found == fields.end() || found->second.kind == JsonValue::Kind::string ||
        found->second.kind == JsonValue::Kind::null)
        return fallback;
    return found->second.number;
}
