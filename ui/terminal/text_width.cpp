/*
 * Counts UTF-8 characters and pads a text with blanks to a given width.
 */
#include "ui/terminal/text_width.h"

#include <algorithm>

std::size_t shownWidth(const std::string& text) {
    // Continuation bytes (10xxxxxx) are not counted, so "ä" is two bytes but one character wide.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string paddedTo(const std::string& text, std::size_t width) {
    const std::size_t shown = shownWidth(text);
    return text + std::string(width > shown ? width - shown : 0, ' ');
}
