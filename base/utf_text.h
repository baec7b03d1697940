// Conversions between the UTF-16 of the program's texts and paths (the Windows form) and
// UTF-8 (Linux paths, printed text, the Windows resource script).
#pragma once

#include <string>
#include <string_view>

std::u16string utf16FromUtf8(const std::string& text);
// False for text that is not valid UTF-16 (a lone surrogate); such a path names no node.
bool utf8FromUtf16(const std::u16string& text, std::string& utf8);

// Decodes the UTF-8 sequence at `pos` and moves past it. A byte that starts no valid sequence
// (stray, truncated, overlong, a surrogate, beyond U+10FFFF) yields U+FFFD and moves one byte.
// `pos` must be before the end.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

// Lenient: a lone surrogate becomes U+FFFD. For text that is only shown or written out.
std::string printableUtf8(std::u16string_view text);
void appendUtf8(std::string& out, char32_t code);
