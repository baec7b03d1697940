// The one line each update leaves on the standard output, so that a bench that flashes many
// ESCs keeps a record by redirecting it: when, which unit, the ESC's firmware before, the image
// written, and how the update ended, all from the update's outcome. The ESC's firmware after
// the update is not claimed: nothing reads it back.
#pragma once

#include <ctime>
#include <string>

#include "update/update_outcome.h"

// "2026-12-12T20:41:07+0100 unit=TUNE-CUBE unit-version=2.3 esc-before=1.5 image=2.0 result=ok
//  step=none blocks=491/491 removed=no", with "error=0x%08x-0x%08x" after the step where the
// failure box shows that line. `finished` in local time.
std::string summaryLine(const UpdateOutcome& outcome, std::time_t finished);

// The time that begins the line: "2026-12-12T20:41:07+0100", local time.
std::string localTimeOfSummary(std::time_t finished);
