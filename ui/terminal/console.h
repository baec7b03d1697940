// Where the terminal program meets its user: answers are read from `input`; everything the
// window would show, the questions and the program's notices go to `err`; `out` carries only
// the one summary line per update, so that redirecting it keeps a record and leaves the whole
// conversation on the terminal.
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
