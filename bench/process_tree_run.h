// Runs a program to its end as a process tree: its wall time from the fork to its exit, and the
// CPU time of the program and of every process it started, reaped by it or, where one outlived
// it, by this process (a subreaper for the run). Output goes to memory and is kept for a
// message when the run went wrong.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct ProcessTreeEnd {
    bool started = false;
    int status = -1;  // the exit status, or -1 when the program did not exit by itself
    double wallSeconds = 0;
    std::chrono::steady_clock::time_point startedAt;  // just before the fork
    std::chrono::steady_clock::time_point exitedAt;   // the program reaped
    double cpuSeconds = 0;                            // user and system time of the whole tree
    int outlived = 0;                                 // processes of the tree still there when the program had exited
    std::string out;
    std::string err;
};

// `environment`: "NAME=value" entries in place of this process's variables of those names.
ProcessTreeEnd runProcessTree(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment);
