// How wide a text stands on a terminal, for lining up columns: counted in characters, since the
// labels and names are UTF-8.
#pragma once

#include <cstddef>
#include <string>

std::size_t shownWidth(const std::string& text);
// `text` with blanks after it up to `width` characters; as it is when it is that wide already.
std::string paddedTo(const std::string& text, std::size_t width);
