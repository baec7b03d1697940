// Where the terminal program meets its user: answers are read from `input`; what the window
// shows in its hint box and version fields goes to `out`; what it shows in boxes and in the
// progress window, and the program's own notices, go to `err`.
#pragma once

#include <ostream>
#include <string>

#include "resources/catalogue.h"

struct Console {
    int input;
    // Questions can be asked: the input and `err` are both terminals.
    bool interactive;
    std::ostream& out;
    std::ostream& err;
    // `err` is a terminal: progress is one line drawn over again.
    bool errIsTerminal;
};

// A catalogue text (or any text of the window) for the terminal: UTF-8, "\r\n" as "\n".
std::string terminalLines(const std::u16string& text);
std::string catalogueLines(MessageId id);
