// miralo60-flash as a bench: the chosen units (--all, --port, several --device) updated at once,
// each by a worker process of its own that runs the same update as one unit alone and reports
// it as JSON events. The supervisor only chooses, starts, watches and sums up: it finds and
// surveys the units, starts a worker for each ready one, shows their progress, writes the
// summary lines (or passes the JSON events on), and gives a worker that ended without a result
// a failed one, with its history line. With --repeat it goes on, updating each unit once per
// plug, until a signal comes while none sends.
#pragma once

#include "ui/terminal/console.h"
#include "ui/terminal/flash_options.h"
#include "ui/terminal/flash_program.h"

// Needs the transport installed and catchInterruptions(); with --repeat, `system.events`.
int runBench(const FlashOptions& options, Console& console, FlashSystem& system);
