// The exit statuses of miralo60-flash: one for each way a run can end, so that a script can
// tell them apart. The manual page and the README list the same.
#pragma once

#include "ui/unit_status.h"

namespace flashExit {
constexpr int updated = 0;
constexpr int updateFailed = 1;
constexpr int usage = 2;
// More than one unit plugged in and none chosen with --device: as a missing argument.
constexpr int severalUnits = usage;
constexpr int noUnit = 3;
constexpr int wrongUnitMode = 4;
constexpr int noUpdatableEsc = 5;
constexpr int incompatibleEsc = 6;
constexpr int unitNotPermitted = 7;
constexpr int notConfirmed = 8;
constexpr int cannotWait = 9;
constexpr int unitInUse = 10;
// A bench updated every ready unit, each successfully, but left some units alone that were not ready.
constexpr int someUnitsNotReady = 11;
// Cancelled by a signal before the update began: 128 + the signal's number, as shells have it.
constexpr int signalBase = 128;
}  // namespace flashExit

// The status for an outcome of the decision table that ends a run; ready ends none.
constexpr int exitStatusFor(ConnectionOutcome outcome) {
    switch (outcome) {
        case ConnectionOutcome::NoUnit:
            return flashExit::noUnit;
        case ConnectionOutcome::WrongUnitMode:
            return flashExit::wrongUnitMode;
        case ConnectionOutcome::NoUpdatableEsc:
            return flashExit::noUpdatableEsc;
        case ConnectionOutcome::IncompatibleEsc:
            return flashExit::incompatibleEsc;
        case ConnectionOutcome::UnitNotPermitted:
            return flashExit::unitNotPermitted;
        case ConnectionOutcome::UnitInUse:
            return flashExit::unitInUse;
        case ConnectionOutcome::Ready:
            break;
    }
    return flashExit::updated;
}
