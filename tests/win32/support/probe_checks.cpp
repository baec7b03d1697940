/*
 * check adds to a file-wide failure count that probeExitCode reads, so probeExitCode belongs after
 * every check.
 */
#include "tests/win32/support/probe_checks.h"

#include <cstdio>

namespace {
int failures = 0;
}

bool check(bool holds, const char* what) {
    std::printf("%s %s\n", holds ? "ok  " : "FAIL", what);
    std::fflush(stdout);
    if (!holds) ++failures;
    return holds;
}

int probeExitCode() {
    std::printf("%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
