// Device paths travel through the link as UTF-16 (the Windows form); Linux opens them as the
// UTF-8 bytes udev gave.
#pragma once

#include <string>

std::u16string utf16FromUtf8(const std::string& text);
// False for text that is not valid UTF-16 (a lone surrogate); such a path names no node.
bool utf8FromUtf16(const std::u16string& text, std::string& utf8);
