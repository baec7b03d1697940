// What the terminal prints after an outcome's status message (statusMessageFor): the
// instructions with their last step in the terminal's own words, since a terminal has no
// button to click.
#pragma once

#include <string>

#include "resources/catalogue.h"
#include "ui/unit_status.h"

// The window's instructions (40001) for the terminal: its steps but the last as they are, the
// last as the terminal says it, `waiting` when the program waits for a unit by itself.
std::string terminalInstructions(bool waiting);
