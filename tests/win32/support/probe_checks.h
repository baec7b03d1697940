// The verdict of a probe that drives a program from outside: one line per check ("ok" or
// "FAIL" and what was checked), and the exit code at the end.
#pragma once

// Prints the check's line; a failed check fails the probe.
bool check(bool holds, const char* what);
// Prints the count of failed checks; 0 when every check held, 1 otherwise.
int probeExitCode();
