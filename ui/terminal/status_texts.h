// What the terminal prints for each outcome of the window's decision table: the status message
// of the catalogue chosen by the outcome itself, and the instructions with their last step in
// the terminal's own words, since a terminal has no button to click.
#pragma once

#include <string>

#include "resources/catalogue.h"
#include "ui/connection_state.h"

// The catalogue's status message for an outcome that is not ready (NoUnit for any other).
MessageId statusMessageFor(ConnectionOutcome outcome);

// The window's instructions (40001) for the terminal: its steps but the last as they are, the
// last as the terminal says it, `waiting` when the program waits for a unit by itself.
std::string terminalInstructions(bool waiting);
