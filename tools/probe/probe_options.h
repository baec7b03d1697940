// The probe's command line, as GNU tools have it: --report, --json, --help and --version, each alone.
#pragma once

#include <ostream>

struct ProbeOptions {
    // -1: go on and probe; otherwise the exit status to end with at once.
    int exitAt = -1;
    // The support report instead of the listing and identification.
    bool report = false;
    // The interfaces and units as one JSON object instead of the listing and identification.
    bool json = false;
};

// Prints the help or the version to `out`, or a usage line to `err` for anything else
// (exit status 2).
ProbeOptions parseProbeOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
