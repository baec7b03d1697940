// A whole update through the terminal's ports with real pauses: the questions answered,
// the progress bar drawn on the error stream (one line on a terminal, a line at every tenth
// otherwise). Run it and read the figures; it asserts nothing about them.
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "bench/update_timing.h"
#include "link/discovery.h"
#include "link/keep_alive.h"
#include "link/pause.h"
#include "ui/terminal/confirmation.h"
#include "ui/terminal/progress_bar.h"
#include "ui/terminal/timer_slack.h"
#include "update/firmware_image.h"
#include "update/update_procedure.h"

namespace {

// What the terminal program does in the update's waits: the bar's time left drawn on.
class BarKeeper final : public WindowKeeper {
public:
    explicit BarKeeper(ProgressBar& bar) : bar_(bar) {}
    void serveWindowSystem() override { bar_.tick(); }

private:
    ProgressBar& bar_;
};

}  // namespace

int main() {
    // As the program does before it updates.
    wakeOnTime();
    const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
    Console console{STDIN_FILENO, false, std::cout, std::cerr, errIsTerminal};
    UpdatePace pace(waitingClock(), steadyTimer());
    ProgressBar bar(std::cerr, errIsTerminal, pace);
    Confirmation confirmation(console, true, true);
    BarKeeper keeper(bar);
    useWindowKeeper(&keeper);
    pace.begin(loadFirmwareImage().length);

    // The pauses through the terminal's own clock, which keeps the time left.
    const UpdateTiming timing =
        measureWholeUpdate([] { findAndOpenUnit(unitConnection); }, [&] { return runUpdate(confirmation, bar); }, pace);
    useWindowKeeper(nullptr);
    const int status =
        printUpdateTiming(timing, errIsTerminal ? "terminal, bar on a terminal" : "terminal, bar logged");
    std::printf("  program's own time over the 14,900 ms of fixed pauses: %.2f %%\n",
                timing.pausesMs > 0 ? 100.0 * (timing.totalMs - timing.pausesMs) / timing.pausesMs : 0.0);
    // As many sleeps as the update has pauses between a reply and a request.
    const int sleeps = 497;
    printSleepLateness(measureSleepLateness(sleeps, 20), sleeps);
    return status;
}
