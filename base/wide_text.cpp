/*
 * Works on zero-terminated UTF-16 texts in plain arrays. appendDecimal builds its digits in a
 * local buffer and hands them to appendBounded, which does all the cutting.
 */
#include "base/wide_text.h"

namespace {

char16_t foldAsciiCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

int textLength(const char16_t* text) {
    int length = 0;
    while (text[length] != u'\0') ++length;
    return length;
}

void appendBounded(char16_t* buffer, int capacity, const char16_t* text) {
    if (buffer == nullptr || capacity <= 0) return;
    int length = 0;
    while (length < capacity - 1 && buffer[length] != u'\0') ++length;
    for (int i = 0; text[i] != u'\0' && length < capacity - 1; ++i) buffer[length++] = text[i];
    buffer[length] = u'\0';
}

void appendDecimal(char16_t* buffer, int capacity, std::uint32_t value) {
    // A uint32_t has at most ten decimal digits; they are gathered lowest first and then reversed.
    char16_t digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    char16_t text[12];
    for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = u'\0';
    appendBounded(buffer, capacity, text);
}

bool equalIgnoringAsciiCase(const char16_t* a, const char16_t* b) {
    if (a == nullptr || b == nullptr) return false;
    for (;; ++a, ++b) {
        if (foldAsciiCase(*a) != foldAsciiCase(*b)) return false;
        if (*a == u'\0') return true;
    }
}
