// What an update came to, as values: every front end, the history and the tests read these,
// never the texts the window was given.
#pragma once

#include <cstdint>
#include <string>

#include "link/unit_connection.h"
#include "link/unit_identity.h"

// The step an update ended at; none for a success or an update that was not confirmed.
// workerLost: a bench's worker process ended without telling its result.
enum class UpdateStep : std::uint8_t {
    none,
    noUnit,
    image,
    lock,
    unprotect,
    erase,
    setAddress,
    writeBlock,
    workerLost
};

enum class UpdateResult : std::uint8_t {
    succeeded,
    failed,
    notConfirmed,  // declined at a question: nothing was sent
};

struct UpdateOutcome {
    UpdateResult result = UpdateResult::notConfirmed;
    UpdateStep failedStep = UpdateStep::none;
    // The failure box's error line; shown unless the step failed for want of a unit (-1).
    bool errorLineShown = false;
    CommandResult commandResult = resultOk;
    std::uint32_t lastError = 0;
    // The unit was no longer there when the step failed: pulled out mid-update.
    bool unitRemoved = false;
    std::uint32_t blocksSent = 0;
    std::uint32_t blocksTotal = 0;
    // From the confirmation to the last command.
    std::uint32_t durationMs = 0;
    // What the unit and the ESC said of themselves when the update began.
    UnitSnapshot unit;
    // The version of the image that was written, or was to be.
    std::uint16_t imageVersion = 0;
};

// Short names for the history and the terminal: "lock", "write-block", ...; "ok", "failed", ...
const char* updateStepName(UpdateStep step);
const char* updateResultName(UpdateResult result);
// The failure box's codes as it shows them, "0x%08x-0x%08x"; empty when it shows no such line.
std::string failureCodes(const UpdateOutcome& outcome);
