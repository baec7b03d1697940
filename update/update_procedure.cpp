#include "update/update_procedure.h"

#include <chrono>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "link/commands.h"
#include "link/pause.h"
#include "link/unit_identity.h"
#include "resources/catalogue.h"
#include "ui/connection_state.h"
#include "ui/control_ids.h"
#include "ui/window_port.h"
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

// The update running now, or the last one.
UpdateOutcome outcome;
bool confirmed = false;
std::chrono::steady_clock::time_point confirmedAt;

UnitSnapshot snapshotOf(const UnitConnection& connection) {
    UnitSnapshot unit;
    unit.productId = connection.productId;
    unit.unitFirmwareVersion = shownUnitVersion(connection.unitFirmwareVersion);
    unit.escTypeCode = escTypeCode(connection);
    unit.escBootloaderVersion = escBootloaderVersion(connection);
    unit.escFirmwareVersion = escFirmwareVersion(connection);
    return unit;
}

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

// The last command has gone: the session is let go and the history told, before anything is
// shown, so neither costs the update anything.
void endOfCommands() {
    releaseSessionHold();
    if (!confirmed) return;
    confirmed = false;
    outcome.durationMs = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - confirmedAt).count());
    recordInHistory(outcome);
}

// Ends the update at a failed step: the failure text of that step under the common caption.
void failStep(UpdateStep step, CommandResult result, MessageId failureText, std::uint32_t lastError) {
    outcome.result = UpdateResult::failed;
    outcome.failedStep = step;
    outcome.commandResult = result;
    outcome.lastError = lastError;
    outcome.errorLineShown = result != resultNoUnit;
    outcome.unitRemoved = step != UpdateStep::image && !unitStillPresent();
    endOfCommands();

    char16_t caption[messageBufferSize];
    char16_t text[messageBufferSize];
    loadMessage(msg::updateFailedCaption, caption, messageBufferSize);
    loadMessage(failureText, text, messageBufferSize);
    reportUpdateFailure(result, text, caption, lastError);
}

bool userConfirms() {
    WindowPort& window = windowPort();
    char16_t caption[messageBufferSize];
    char16_t text[messageBufferSize];
    loadMessage(msg::confirmCaption, caption, messageBufferSize);
    loadMessage(msg::confirmText, text, messageBufferSize);
    if (window.messageBox(text, caption, BoxButtons::OkCancel, BoxIcon::Warning) != BoxAnswer::Ok) return false;

    // Read only now: a removal while the box was open has emptied the record (version 0).
    const std::uint16_t installed = escFirmwareVersion(unitConnection);
    if (installed >= imageFirmwareVersion && installed != noFirmwareVersion) {
        loadMessage(msg::versionWarningCaption, caption, messageBufferSize);
        loadMessage(msg::versionWarning, text, messageBufferSize);
        if (window.messageBox(text, caption, BoxButtons::YesNo, BoxIcon::Warning) != BoxAnswer::Yes) return false;
    }
    return true;
}

// The steps that open the flash for writing. Returns false when one failed and was reported.
bool prepareFlash() {
    CommandResult result = setSystemLock(unitConnection, lockSet);
    if (result != resultOk) {
        failStep(UpdateStep::lock, result, msg::lockFailed, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);

    result = setEscWriteProtection(unitConnection, flashWritable);
    if (result != resultOk) {
        failStep(UpdateStep::unprotect, result, msg::unprotectFailed, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);

    // The erase's pause comes whatever it answered.
    result = eraseEscFirmware(unitConnection);
    pauseMs(updatePause::afterEraseMs);
    if (result != resultOk) {
        failStep(UpdateStep::erase, result, msg::eraseFailed, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);

    result = setWriteAddress(unitConnection);
    if (result != resultOk) {
        failStep(UpdateStep::setAddress, result, msg::setAddressFailed, lastSystemError());
        return false;
    }
    pauseMs(updatePause::afterStepMs);
    return true;
}

}  // namespace

UpdateOutcome runUpdate() {
    outcome = UpdateOutcome{};
    outcome.imageVersion = imageFirmwareVersion;
    confirmed = false;
    if (!unitIsOpen(unitConnection)) {
        failStep(UpdateStep::noUnit, resultNoUnit, msg::updateNoUnit, lastSystemError());
        return outcome;
    }
    outcome.unit = snapshotOf(unitConnection);
    if (!userConfirms()) return outcome;
    confirmed = true;
    confirmedAt = std::chrono::steady_clock::now();
    // From here until the last command the ESC must not lose its host.
    holdSessionForUpdate();

    const FirmwareImage image = loadFirmwareImage();
    outcome.blocksTotal = (image.length + blockBytes - 1) / blockBytes;
    if (!firmwareImageUsable(image)) {
        // A damaged build: nothing is sent, and there is no command result to show.
        failStep(UpdateStep::image, resultNoUnit, msg::imageDamaged, lastSystemError());
        return outcome;
    }

    if (!prepareFlash()) return outcome;

    std::uint32_t streamError = 0;
    const CommandResult streamResult = streamImage(image, streamError, &outcome.blocksSent);
    if (streamResult != resultOk) {
        failStep(UpdateStep::writeBlock, streamResult, msg::writeBlockFailed, streamError);
        return outcome;
    }

    // The new firmware is in; closing the flash and the lock again is best effort.
    setEscWriteProtection(unitConnection, flashProtected);
    setSystemLock(unitConnection, lockReset);
    outcome.result = UpdateResult::succeeded;
    endOfCommands();
    setEscFirmwareVersion(unitConnection, imageFirmwareVersion);
    windowPort().enableControl(control::updateButton, false);
    refreshVersionFields();
    char16_t text[messageBufferSize];
    loadMessage(msg::updateSucceeded, text, messageBufferSize);
    windowPort().setControlText(control::hintBox, text);
    announceHint();
    return outcome;
}

const UpdateOutcome& lastUpdateOutcome() { return outcome; }

void reportUpdateFailure(CommandResult commandResult, const char16_t* messageText, const char16_t* boxCaption,
                         std::uint32_t lastError) {
    // Nothing more is sent: the box may stay open for as long as the user likes.
    releaseSessionHold();
    // The window shows no unit before the box opens.
    resetConnection(unitConnection);
    WindowPort& window = windowPort();
    window.enableControl(control::updateButton, false);
    refreshVersionFields();

    char16_t boxText[messageBufferSize];
    boxText[0] = u'\0';
    appendBounded(boxText, messageBufferSize, messageText);
    if (commandResult != resultNoUnit) {
        char16_t format[messageBufferSize];
        char16_t errorLine[messageBufferSize];
        loadMessage(msg::errorCodeLine, format, messageBufferSize);
        formatMessageText(errorLine, messageBufferSize, format, static_cast<std::uint32_t>(commandResult), lastError);
        appendBounded(boxText, messageBufferSize, u"\r\n");
        appendBounded(boxText, messageBufferSize, errorLine);
    }
    window.messageBox(boxText, boxCaption, BoxButtons::Ok, BoxIcon::Error);

    char16_t hint[messageBufferSize];
    loadMessage(msg::updateFailedHint, hint, messageBufferSize);
    window.setControlText(control::hintBox, hint);
    announceHint();
}
