// Small helpers for comparing catalogue texts in tests.
#pragma once

#include <string>

#include "resources/catalogue.h"
#include "base/utf_text.h"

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
inline std::string utf8(const std::u16string& text) { return printableUtf8(text); }
