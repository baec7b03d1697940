// How a bench's run ends, from what became of each chosen unit: one status that a script can act
// on, and that stays what one unit alone gives when no unit was ready.
#pragma once

#include <optional>

struct BenchTally {
    int updated = 0;    // updates that succeeded
    int failed = 0;     // updates that failed, a worker lost mid-update included
    int leftAlone = 0;  // chosen units that were not ready, or not updated for another reason
    int cancelled = 0;  // units whose update a signal cancelled before anything was sent
    // The status one unit alone would have given for the first unit left alone; 3 (no unit)
    // when none was found at all.
    std::optional<int> firstLeftAloneStatus;
    int signal = 0;  // the signal that ended the run, if any
    bool repeat = false;
};

// 1 when an update failed; 0 when updates were made and every chosen unit was updated;
// someUnitsNotReady when updates were made and others left alone; when none was made, the
// status of a cancelling signal or the one a unit alone would give. With --repeat, 0 or 1.
int benchExitStatus(const BenchTally& tally);
