// The command line of miralo60-flash, as GNU tools have it.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "resources/catalogue.h"

struct FlashOptions {
    std::string device;  // the one node named; empty: every hidraw node, or a bench
    // A bench: every unit (--all), or the units named by node (--device, repeated) or by USB
    // port (--port), updated at once.
    bool all = false;
    std::vector<std::string> devices;
    std::vector<std::string> ports;
    // Standard output carries JSON events only, and nothing is asked.
    bool json = false;
    // A bench's worker: one unit, its events as JSON, no bar of its own.
    bool worker = false;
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

// Whether the options choose a bench: --all, more than one --device, or any --port.
bool isBench(const FlashOptions& options);

// Prints the help or the version (the program's, then the carried image's with its SHA-256)
// to `out`, or a usage line with the reason to `err` for a wrong argument (exit status 2).
FlashOptions parseFlashOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
