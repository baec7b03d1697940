// The one line each update leaves on the standard output, so that a bench that flashes many
// ESCs keeps a record by redirecting it: when, which unit, the ESC's firmware before and after,
// and the result with the error codes of the failure box.
#pragma once

#include <ctime>
#include <string>

struct UpdateRecord {
    std::time_t finished = 0;
    std::string unit;  // as the unit label names it
    std::string unitVersion;
    std::string escBefore;
    std::string escAfter;  // empty: not known (after a failure)
    bool succeeded = false;
    std::string errorCodes;  // "0x%08x-0x%08x" of the failure box; empty when it shows none
};

// "2026-12-12T20:41:07+0100 unit=TUNE-CUBE unit-version=2.3 esc-before=1.5 esc-after=2.0 result=ok"
std::string summaryLine(const UpdateRecord& record);

// The "0x%08x-0x%08x" that ends a failure box's text, or nothing when the box has no such line.
std::string errorCodesOf(const std::string& boxText);
