#include "ui/unit_session.h"

#include "base/wide_text.h"
#include "update/update_procedure.h"

std::optional<ConnectionOutcome> UnitSession::discover(bool firstEvaluation) {
    DiscoveryNotes notes;
    const CommandResult result = findAndOpenUnit(unitConnection, &notes);
    return takeDiscovery(result, notes, firstEvaluation);
}

std::optional<ConnectionOutcome> UnitSession::takeDiscovery(CommandResult discoveryResult, const DiscoveryNotes& notes,
                                                            bool firstEvaluation) {
    const std::optional<UnitStatus> status = decide(discoveryResult, notes, firstEvaluation);
    if (!status) return std::nullopt;
    return show(*status);
}

std::optional<ConnectionOutcome> UnitSession::retryHeldUnit() {
    if (heldUnitPath_.empty() || unitIsOpen(unitConnection)) return std::nullopt;
    DiscoveryNotes notes;
    const std::u16string path = heldUnitPath_;
    const CommandResult result = findAndOpenUnitAt(unitConnection, path, &notes);
    if (notes.unitInUse) return std::nullopt;  // still held: the status stands
    // Gone or failed to answer: said as at the start, not left standing silently.
    forgetHeldUnit();
    std::optional<UnitStatus> status = decide(result, notes, true);
    if (!status) return std::nullopt;
    status->claimRetryEnded = true;
    return show(*status);
}

std::optional<ConnectionOutcome> UnitSession::follow(const DeviceEvent& event) {
    if (event.change == DeviceChange::arrived) {
        // Any HID interface arriving may be a unit: a full discovery, but only while none is open.
        if (unitIsOpen(unitConnection)) return std::nullopt;
        return discover(false);
    }
    if (!unitIsOpen(unitConnection) || !equalIgnoringAsciiCase(unitConnection.devicePath, event.path.c_str()))
        return std::nullopt;
    resetConnection(unitConnection);
    UnitStatus removed;
    removed.outcome = ConnectionOutcome::NoUnit;
    removed.unitRemoved = true;
    return show(removed);
}

UpdateOutcome UnitSession::update(UpdateQuestions& questions, UpdateProgress& progress) {
    const UpdateOutcome outcome = runUpdate(questions, progress);
    view_.showUpdateEnd(outcome);
    return outcome;
}

bool UnitSession::forgetHeldUnit() {
    if (heldUnitPath_.empty()) return false;
    heldUnitPath_.clear();
    return true;
}

std::optional<UnitStatus> UnitSession::decide(CommandResult discoveryResult, const DiscoveryNotes& notes,
                                              bool firstEvaluation) {
    UnitStatus status;
    if (discoveryResult == resultOk) status.unit = snapshotOf(unitConnection);
    if (discoveryResult != resultOk) {
        // A unit that another program holds is a status of its own, also at an arrival: nothing
        // is sent to it, and it is tried again until this program has it.
        if (!unitIsOpen(unitConnection) && notes.unitInUse) {
            resetConnection(unitConnection);
            status.outcome = ConnectionOutcome::UnitInUse;
            status.heldUnitPath = notes.unitInUsePath;
            status.heldUnitAgain = !heldUnitPath_.empty() && heldUnitPath_ == notes.unitInUsePath;
            heldUnitPath_ = notes.unitInUsePath;
            return status;
        }
        // A unit that is present but closed to this user is worth saying, whenever discovery
        // comes back without one; a unit it did open keeps the ordinary handling.
        if (!unitIsOpen(unitConnection) && notes.unitClosedToUser) {
            status.outcome = ConnectionOutcome::UnitNotPermitted;
            status.claimRetryEnded = forgetHeldUnit();
            resetConnection(unitConnection);
            return status;
        }
        // At an arrival a failed discovery is silent: the record stays as discovery left it.
        if (!firstEvaluation) return std::nullopt;
    }
    status.outcome = decideConnectionOutcome(discoveryResult, unitConnection);
    status.claimRetryEnded = forgetHeldUnit();
    // Every outcome but ready: nothing stays open. The record is empty before anything is
    // shown, so a removal delivered while a box is open is ignored and an arrival is
    // evaluated in full.
    if (status.outcome != ConnectionOutcome::Ready) resetConnection(unitConnection);
    return status;
}

std::optional<ConnectionOutcome> UnitSession::show(const UnitStatus& status) {
    view_.showStatus(status);
    return status.outcome;
}
