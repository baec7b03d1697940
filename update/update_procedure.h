// What the Update button does.
#pragma once

#include <cstdint>

#include "link/unit_connection.h"

void runUpdate();
void reportUpdateFailure(CommandResult commandResult, const char16_t* messageText, const char16_t* boxCaption,
                         std::uint32_t lastError);
