/*
 * Converts between UTF-8, UTF-16 and single code points. decodeUtf8 is the one UTF-8 reader: every
 * bad sequence it meets yields U+FFFD, and it then moves on by a single byte. appendUtf8 is the
 * one writer. The UTF-16 side pairs and splits surrogates itself; utf8FromUtf16 refuses a lone
 * surrogate, while printableUtf8 replaces it.
 */
#include "base/utf_text.h"

#include <cstdint>

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

}  // namespace

char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte's top bits give the count of continuation bytes and the bits the lead
    // contributes. minimum is the lowest code that needs that many bytes, so an overlong form such
    // as C0 80 is refused below.
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return replacementCharacter;
    }
    // pos is before the end, so this cannot wrap; it asks whether `extra` bytes remain after the
    // lead.
    if (text.size() - pos - 1 < extra) {
        ++pos;
        return replacementCharacter;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return replacementCharacter;
        }
        // For E2 82 AC the code goes 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
        // 0x20AC.
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return replacementCharacter;
    }
    pos += 1 + extra;
    return code;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::u16string utf16FromUtf8(const std::string& text) {
    std::u16string out;
    // No code point takes more UTF-16 units than it took bytes (four bytes give two units, a stray
    // byte one), so this reserve is never short.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t code = decodeUtf8(text, pos);
        if (code >= 0x10000) {
            // U+1F600 minus 0x10000 is 0xF600, which splits into 0x3D and 0x200, giving D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

bool utf8FromUtf16(const std::u16string& text, std::string& utf8) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, code);
    }
    // Written only on success; on false the caller's string is untouched.
    utf8 = std::move(out);
    return true;
}

std::string printableUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = replacementCharacter;
        }
        appendUtf8(out, code);
    }
    return out;
}
