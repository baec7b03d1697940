// Small helpers for comparing catalogue texts in tests.
#pragma once

#include <string>

#include "resources/catalogue.h"

// The text of `id` in `language`, fetched the way the program fetches it.
inline std::u16string message(MessageId id, Language language) {
    const Language before = currentLanguage();
    useLanguage(language);
    char16_t buffer[messageBufferSize];
    loadMessage(id, buffer, messageBufferSize);
    useLanguage(before);
    return buffer;
}

// UTF-8 for readable failure messages.
inline std::string utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
