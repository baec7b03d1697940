// Measures a whole update against the simulated unit with the real waiting clock and a real
// window: how much of it is the fixed pauses, the unit's time and the program's own time, and
// the shortest time the unit had between a reply and the next request.
#pragma once

#include <cstdint>
#include <functional>

#include "link/pause.h"
#include "ui/dialog/window_port.h"
#include "update/update_outcome.h"

struct UpdateTiming {
    double totalMs = 0;         // first request to the end of the update
    double pausesMs = 0;        // fixed pauses asked for
    double unitMs = 0;          // inside the transport's writes and reads
    double ownMs = 0;           // the rest: the program's own time
    double smallestGapMs = 0;   // from a reply to the next request, where a pause was asked for
    double pauseOverrunMs = 0;  // how much longer than asked those gaps were, added up
    double largestOverrunMs = 0;
    double medianOverrunMs = 0;
    std::uint32_t requests = 0;
    bool succeeded = false;
};

// Runs discovery and one whole update with a simulated TUNE-CUBE behind the link, through the
// given window (its boxes answered affirmatively), the update as the dialog runs it. The window
// keeper, if any, is the caller's; the pauses go through `pausing` (a front end's own clock
// around the waiting one, say).
UpdateTiming measureWholeUpdate(WindowPort& window, Clock& pausing = waitingClock());
// The same without a window: the unit found by `discover` and the update run by `update`, as a
// front end with ports of its own runs them.
UpdateTiming measureWholeUpdate(const std::function<void()>& discover, const std::function<UpdateOutcome()>& update,
                                Clock& pausing);

// How late the machine wakes a thread from a plain sleep, with no program around it: the part
// of the overrun that no program can avoid here.
struct SleepLateness {
    double totalMs = 0;
    double medianMs = 0;
};
SleepLateness measureSleepLateness(int sleeps, std::uint32_t milliseconds);
void printSleepLateness(const SleepLateness& lateness, int sleeps);

// Prints the figures, one per line; returns 0 when the update succeeded.
int printUpdateTiming(const UpdateTiming& timing, const char* platform);
