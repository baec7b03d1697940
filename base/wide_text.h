// Zero-terminated UTF-16 texts in fixed buffers, as the window's texts are built: every
// operation stays inside the buffer's capacity and leaves the text terminated.
#pragma once

#include <cstdint>

// Characters before the terminating zero.
int textLength(const char16_t* text);
// Appends `text` behind the contents of `buffer`, cut to fit `capacity` (terminator included).
void appendBounded(char16_t* buffer, int capacity, const char16_t* text);
// Appends `value` in decimal, without leading zeros.
void appendDecimal(char16_t* buffer, int capacity, std::uint32_t value);
// Equal apart from the case of ASCII letters; false when either is null.
bool equalIgnoringAsciiCase(const char16_t* a, const char16_t* b);
