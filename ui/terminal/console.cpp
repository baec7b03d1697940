/*
 * Turns window texts into terminal lines: printable UTF-8, with the "\r" of each "\r\n" erased.
 */
#include "ui/terminal/console.h"

#include "base/utf_text.h"

std::string terminalLines(const std::u16string& text) {
    std::string lines = printableUtf8(text);
    std::string::size_type at = 0;
    while ((at = lines.find("\r\n", at)) != std::string::npos) lines.erase(at, 1);
    return lines;
}

std::string catalogueLines(MessageId id) {
    char16_t text[messageBufferSize];
    loadMessage(id, text, messageBufferSize);
    return terminalLines(text);
}
