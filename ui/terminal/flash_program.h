// miralo60-flash from its options to its exit status: one evaluation and, when it finds a
// ready ESC, one update; with --wait the first unit with a ready ESC plugged in is updated;
// with --repeat every one, until a signal comes while no update sends. With more than one unit
// plugged in and none named, the units are listed instead (but for --repeat, which takes them
// one after another); --history lists the history and looks for no unit.
#pragma once

#include <cstdint>
#include <filesystem>

#include "link/pause.h"
#include "ui/terminal/console.h"
#include "ui/terminal/device_events.h"
#include "ui/terminal/flash_options.h"
#include "ui/terminal/run_report.h"

// What the program runs on besides the transport in use: the real ones in the program, a
// simulated clock and scripted events in tests.
struct FlashSystem {
    Clock& clock;          // the update's pauses
    WaitTimer& timer;      // the time, for the time left and for trying a held unit again
    DeviceEvents* events;  // units plugged in and pulled out; null where they cannot be followed
    // How long after a try a unit that another program holds is tried again while waiting.
    std::uint32_t claimRetryMs;
    // The update history that --history lists; empty where no place for it is known.
    std::filesystem::path historyFile = {};
};

// Needs the transport installed and, for signals to count, catchInterruptions(). The report is
// told what the run saw and did; its end is the caller's to tell, with the status returned, but
// for a bench, which tells its own end.
int runFlashProgram(const FlashOptions& options, Console& console, FlashSystem& system, RunReport& report);
