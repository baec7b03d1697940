/*
 * Turns text a device reported into one of three safe forms: a percent-escaped `key=value` value
 * that decodes back to the exact bytes, UTF-8 for a terminal with controls and direction marks
 * replaced, and a quoted JSON string. The terminal and JSON forms walk the text code point by code
 * point through decodeUtf8, so every byte that is not UTF-8 comes out as U+FFFD, and they
 * re-encode through appendUtf8. The `key=value` form works byte by byte and needs no decoding.
 */
#include "base/device_text.h"

#include <cstdint>

#include "base/utf_text.h"

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char hexDigits[] = "0123456789ABCDEF";

// Kept bytes are 0x21 through 0x7E, less `=` and `%`. For example, `A B` becomes `A%20B` and the
// byte 0xC3 becomes `%C3`.
bool keptInKeyValue(std::uint8_t byte) { return byte > 0x20 && byte < 0x7F && byte != '=' && byte != '%'; }

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Marks that make a terminal lay out the text that follows in another direction (embeddings,
// overrides, isolates and the plain direction marks).
bool isBidiFormatting(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

void appendJsonEscape(std::string& out, char32_t code) {
    switch (code) {
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(code >> shift) & 0xF];
}

}  // namespace

std::string deviceTextAsKeyValue(std::string_view deviceText) {
    std::string out;
    out.reserve(deviceText.size());
    for (const char c : deviceText) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (keptInKeyValue(byte)) {
            out += c;
        } else {
            out += '%';
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        }
    }
    return out;
}

bool deviceTextFromKeyValue(std::string_view value, std::string& deviceText) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            if (!keptInKeyValue(static_cast<std::uint8_t>(value[i]))) return false;
            out += value[i];
            continue;
        }
        // Fewer than two characters after the `%` (as in `ab%4`) is a torn escape.
        if (value.size() - i < 3) return false;
        const int high = hexValue(value[i + 1]);
        const int low = hexValue(value[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Assigned only after the whole value has been read, so a false return leaves deviceText as it
    // was.
    deviceText = std::move(out);
    return true;
}

std::string deviceTextForTerminal(std::string_view deviceText) {
    std::string out;
    out.reserve(deviceText.size());
    std::size_t pos = 0;
    while (pos < deviceText.size()) {
        const char32_t code = decodeUtf8(deviceText, pos);
        // Each stray byte becomes its own U+FFFD, so ESC [ 3 1 m shows as U+FFFD followed by
        // `[31m`, which the terminal prints as plain text.
        appendUtf8(out, isControl(code) || isBidiFormatting(code) ? replacementCharacter : code);
    }
    return out;
}

std::string deviceTextAsJsonString(std::string_view deviceText) {
    std::string out = "\"";
    out.reserve(deviceText.size() + 2);
    std::size_t pos = 0;
    while (pos < deviceText.size()) {
        const char32_t code = decodeUtf8(deviceText, pos);
        if (code == '"' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (isControl(code) || code == 0x2028 || code == 0x2029) {
            // Escaped although JSON allows all but C0 raw: a reader that shows the line on a
            // terminal, or evaluates it as script, meets none of them.
            appendJsonEscape(out, code);
        } else {
            appendUtf8(out, code);
        }
    }
    out += '"';
    return out;
}
