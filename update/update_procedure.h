// What the Update button does.
#pragma once

#include <cstdint>

#include "link/unit_connection.h"
#include "update/update_outcome.h"

// What the Update button does; shows what it did as before and returns the same as values.
UpdateOutcome runUpdate();
// The outcome of the update running now (filled in as it goes: blocks sent, the total) or of the
// last one, also after a front end that pressed the button for the user (the terminal) has let
// the dialog's command return.
const UpdateOutcome& lastUpdateOutcome();
void reportUpdateFailure(CommandResult commandResult, const char16_t* messageText, const char16_t* boxCaption,
                         std::uint32_t lastError);
