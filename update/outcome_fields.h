// An update's outcome as named fields, in the order every line that reports it writes them:
// the terminal's summary line and the history line both write from this one list, so that a
// field is named, formatted and placed the same wherever it is read.
#pragma once

#include <string>
#include <vector>

#include "update/update_outcome.h"

struct OutcomeField {
    const char* name;   // "unit", "esc-before", "error", ...
    std::string value;  // one word: no blank, no '='
    // Kept by the history, left out of the summary line: the ESC's type, its bootloader and
    // how long the update took.
    bool detail;
};

// "unit=TUNE-CUBE unit-version=2.3 esc-type=0x0A064046 bootloader=1.3 esc-before=1.5 image=2.0
//  result=ok step=none blocks=491/491 duration-ms=14987 port=1-3.2 serial=A1B2 removed=no", with
//  "-" for a port or serial that is not known and "error=0x%08x-0x%08x"
// after the step where the failure box shows that line.
std::vector<OutcomeField> outcomeFields(const UpdateOutcome& outcome);

// The fields as "name=value" pairs separated by blanks; the details only `withDetails`.
std::string outcomePairs(const UpdateOutcome& outcome, bool withDetails);

// One word whatever it holds: blanks and '=' would break the pairs; "-" for nothing.
std::string fieldWord(std::string value);
