#include "update/update_procedure.h"

#include <chrono>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "link/commands.h"
#include "link/pause.h"
#include "link/unit_identity.h"
#include "update/firmware_image.h"
#include "update/image_streaming.h"
#include "update/session_hold.h"
#include "update/update_history.h"
#include "update/update_pauses.h"

namespace {

constexpr std::uint32_t lockSet = 1;
constexpr std::uint32_t lockReset = 0;
constexpr std::uint32_t flashWritable = 0;
constexpr std::uint32_t flashProtected = 1;

// Whether the open unit's interface is still present; asked only after a step failed.
bool unitStillPresent() {
    if (!unitIsOpen(unitConnection) || unitConnection.devicePath == nullptr) return false;
    std::vector<std::u16string> paths;
    // A list that cannot be made tells nothing: the unit is not taken for gone.
    if (!hidTransport().listInterfaces(paths)) return true;
    for (const std::u16string& path : paths) {
        if (equalIgnoringAsciiCase(path.c_str(), unitConnection.devicePath)) return true;
    }
    return false;
}

// One update from its questions to its last command.
class UpdateRun {
public:
    UpdateRun(UpdateQuestions& questions, UpdateProgress& progress) : questions_(questions), progress_(progress) {
        outcome_.imageVersion = imageFirmwareVersion;
    }

    UpdateOutcome run();

private:
    bool userConfirms();
    bool prepareFlash();
    void failStep(UpdateStep step, CommandResult result, std::uint32_t lastError);
    void endOfCommands();

    UpdateQuestions& questions_;
    UpdateProgress& progress_;
    UpdateOutcome outcome_;
    bool confirmed_ = false;
    std::chrono::steady_clock::time_point confirmedAt_;
};

UpdateOutcome UpdateRun::run() {
    if (!unitIsOpen(unitConnection)) {
        failStep(UpdateStep::noUnit, resultNoUnit, lastSystemError());
        return outcome_;
    }
    outcome_.unit = snapshotOf(unitConnection);
    if (!userConfirms()) return outcome_;
    confirmed_ = true;
    confirmedAt_ = std::chrono::steady_clock::now();
    // From here until the last command the ESC must not lose its host.
    holdSessionForUpdate();

    const FirmwareImage image = loadFirmwareImage();
    outcome_.blocksTotal = imageBlocks(image.length);
    if (!firmwareImageUsable(image)) {
        // A damaged build: nothing is sent, and there is no command result to show.
        failStep(UpdateStep::image, resultNoUnit, lastSystemError());
        return outcome_;
    }

    if (!prepareFlash()) return outcome_;

    std::uint32_t streamError = 0;
    const CommandResult streamResult = streamImage(image, progress_, streamError, &outcome_.blocksSent);
    if (streamResult != resultOk) {
        failStep(UpdateStep::writeBlock, streamResult, streamError);
        return outcome_;
    }

    // The new firmware is in; closing the flash and the lock again is best effort.
    setEscWriteProtection(unitConnection, flashProtected);
    setSystemLock(unitConnection, lockReset);
    outcome_.result = UpdateResult::succeeded;
    endOfCommands();
    setEscFirmwareVersion(unitConnection, imageFirmwareVersion);
    return outcome_;
}

bool UpdateRun::userConfirms() {
    if (!questions_.confirmUpdate()) return false;
    // Read only now: a removal while the question was open has emptied the record (version 0).
    const std::uint16_t installed = escFirmwareVersion(unitConnection);
    if (installed >= imageFirmwareVersion && installed != noFirmwareVersion) {
        return questions_.confirmOverNewerFirmware();
    }
    return true;
}

// The steps that open the flash for writing. Returns false when one failed.
bool UpdateRun::prepareFlash() {
    CommandResult result = setSystemLock(unitConnection, lockSet);
    if (result != resultOk) {
        failStep(UpdateStep::lock, result, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);

    result = setEscWriteProtection(unitConnection, flashWritable);
    if (result != resultOk) {
        failStep(UpdateStep::unprotect, result, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);

    // The erase's pause comes whatever it answered.
    result = eraseEscFirmware(unitConnection);
    pauseMs(updatePause::afterEraseMs);
    if (result != resultOk) {
        failStep(UpdateStep::erase, result, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);

    result = setWriteAddress(unitConnection);
    if (result != resultOk) {
        failStep(UpdateStep::setAddress, result, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);
    return true;
}

// Ends the update at a failed step. Nothing more is sent, and the record is emptied, so the
// front end shows no unit before it tells of the failure, however long that stays open.
void UpdateRun::failStep(UpdateStep step, CommandResult result, std::uint32_t lastError) {
    outcome_.result = UpdateResult::failed;
    outcome_.failedStep = step;
    outcome_.commandResult = result;
    outcome_.lastError = lastError;
    outcome_.errorLineShown = result != resultNoUnit;
    outcome_.unitRemoved = step != UpdateStep::image && !unitStillPresent();
    endOfCommands();
    resetConnection(unitConnection);
}

// The last command has gone: the session is let go and the history told, before anything is
// shown, so neither costs the update anything.
void UpdateRun::endOfCommands() {
    releaseSessionHold();
    if (!confirmed_) return;
    confirmed_ = false;
    outcome_.durationMs = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - confirmedAt_).count());
    recordInHistory(outcome_);
}

}  // namespace

UpdateOutcome runUpdate(UpdateQuestions& questions, UpdateProgress& progress) {
    UpdateRun run(questions, progress);
    return run.run();
}
