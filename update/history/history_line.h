// One update as one line of the history: key=value pairs separated by blanks, no value holding
// a blank, so that a person reads it and a script splits it.
#pragma once

#include <ctime>
#include <map>
#include <string>

#include "update/update_outcome.h"

// "time=2026-12-13T05:00:12Z program=miralo60-updater version=2.0 unit=TUNE-CUBE unit-version=2.3
//  esc-type=0x0A064046 bootloader=1.3 esc-before=1.5 image=2.0 result=ok step=none blocks=491/491
//  duration-ms=14987 removed=no", with "error=0x%08x-0x%08x" after the step where the failure box
// shows that line. The ESC's version after a success is never claimed: nothing reads it back.
std::string historyLine(const UpdateOutcome& outcome, const std::string& program, const std::string& programVersion,
                        std::time_t when);

// The time of a line, in UTC: "2026-12-13T05:00:12Z".
std::string historyTimeText(std::time_t when);

// The pairs of a line; empty for a line that is not one of the history's (a torn one, say).
std::map<std::string, std::string> historyFields(const std::string& line);
