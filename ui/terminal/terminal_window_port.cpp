#include "ui/terminal/terminal_window_port.h"

#include <algorithm>

std::u16string TerminalWindowPort::controlText(int controlId) const {
    const auto found = texts_.find(controlId);
    return found == texts_.end() ? std::u16string() : found->second;
}

void TerminalWindowPort::setControlText(int controlId, const char16_t* text) {
    texts_[controlId] = text != nullptr ? text : u"";
}

int TerminalWindowPort::controlTextLength(int controlId) { return static_cast<int>(controlText(controlId).size()); }

int TerminalWindowPort::getControlText(int controlId, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    const std::u16string text = controlText(controlId);
    const int copied = std::min(static_cast<int>(text.size()), capacity - 1);
    text.copy(buffer, static_cast<std::size_t>(copied));
    buffer[copied] = u'\0';
    return copied;
}

BoxAnswer TerminalWindowPort::messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon) {
    const std::u16string boxText = text != nullptr ? text : u"";
    const std::u16string boxCaption = caption != nullptr ? caption : u"";
    // A box may come while the bar is drawn: it goes below it.
    bar_.finish();
    console_.err << terminalLines(boxCaption) << "\n" << terminalLines(boxText) << "\n";
    console_.err.flush();
    // The update asks its questions through the terminal's own; one asked here is not answered yes.
    if (buttons == BoxButtons::YesNo) return BoxAnswer::No;
    return buttons == BoxButtons::OkCancel ? BoxAnswer::Cancel : BoxAnswer::Ok;
}
