/*
 * Gives steps and results their short names for the history and the terminal, and formats the
 * failure box's two codes.
 */
#include "update/update_outcome.h"

#include <cstdio>

const char* updateStepName(UpdateStep step) {
    switch (step) {
        case UpdateStep::none:
            return "none";
        case UpdateStep::noUnit:
            return "no-unit";
        case UpdateStep::image:
            return "image";
        case UpdateStep::lock:
            return "lock";
        case UpdateStep::unprotect:
            return "unprotect";
        case UpdateStep::erase:
            return "erase";
        case UpdateStep::setAddress:
            return "set-address";
        case UpdateStep::writeBlock:
            return "write-block";
        case UpdateStep::workerLost:
            return "worker-lost";
    }
    // A value outside the named cases gives "unknown".
    return "unknown";
}

const char* updateResultName(UpdateResult result) {
    switch (result) {
        case UpdateResult::succeeded:
            return "ok";
        case UpdateResult::failed:
            return "failed";
        case UpdateResult::notConfirmed:
            return "not-confirmed";
    }
    return "unknown";
}

std::string failureCodes(const UpdateOutcome& outcome) {
    // A failed step for want of a unit has no error line, so it gives no codes either.
    if (outcome.result != UpdateResult::failed || !outcome.errorLineShown) return {};
    char codes[32];
    // The command result first, then the system error, each as eight hex digits: 21 characters,
    // within the 32-byte buffer.
    std::snprintf(codes, sizeof codes, "0x%08x-0x%08x", static_cast<std::uint32_t>(outcome.commandResult),
                  outcome.lastError);
    return codes;
}
