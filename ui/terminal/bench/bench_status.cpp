/*
 * Turns the tally into one exit status. A failure comes first, then --repeat's success, then the
 * made updates, then a cancelling signal as signalBase plus its number.
 */
#include "ui/terminal/bench/bench_status.h"

#include "ui/terminal/exit_status.h"

int benchExitStatus(const BenchTally& tally) {
    if (tally.failed > 0) return flashExit::updateFailed;
    if (tally.repeat) return flashExit::updated;
    if (tally.updated > 0) {
        return tally.leftAlone == 0 && tally.cancelled == 0 ? flashExit::updated : flashExit::someUnitsNotReady;
    }
    if (tally.signal != 0 && tally.cancelled > 0) return flashExit::signalBase + tally.signal;
    return tally.firstLeftAloneStatus.value_or(flashExit::noUnit);
}
