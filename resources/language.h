// Which catalogue language a Linux session gets, from the usual locale variables.
#pragma once

#include "resources/catalogue.h"

// The first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides: German when its language part is "de", English otherwise and when none is set.
// Pass nullptr for a variable that is not set.
Language languageFromLocaleValues(const char* language, const char* lcAll, const char* lcMessages, const char* lang);

// The same, reading the process environment.
Language languageFromEnvironment();
