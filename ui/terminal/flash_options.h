// The command line of miralo60-flash, as GNU tools have it.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "resources/catalogue.h"

struct FlashOptions {
    std::string device;  // empty: every hidraw node
    bool yes = false;
    bool force = false;
    bool wait = false;  // also set by --repeat
    bool repeat = false;
    std::optional<Language> language;  // none: from the locale, as the window chooses
    // --history: how many of the newest lines to print; 0 when not asked.
    std::size_t historyLines = 0;
    // -1: go on and run; otherwise the exit status to end with at once.
    int exitAt = -1;
};

// Prints the help or the version (the program's, then the carried image's with its SHA-256)
// to `out`, or a usage line with the reason to `err` for a wrong argument (exit status 2).
FlashOptions parseFlashOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
