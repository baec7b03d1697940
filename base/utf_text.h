// Conversions between the UTF-16 of the program's texts and paths (the Windows form) and
// UTF-8 (Linux paths, printed text, the Windows resource script).
#pragma once

#include <string>
#include <string_view>

std::u16string utf16FromUtf8(const std::string& text);
// False for text that is not valid UTF-16 (a lone surrogate); such a path names no node.
bool utf8FromUtf16(const std::u16string& text, std::string& utf8);

// Lenient: a lone surrogate becomes U+FFFD. For text that is only shown or written out.
std::string printableUtf8(std::u16string_view text);
void appendUtf8(std::string& out, char32_t code);
