#include "ui/unit_session.h"

#include "base/wide_text.h"

std::optional<UnitStatus> UnitSession::takeDiscovery(CommandResult discoveryResult, const DiscoveryNotes& notes,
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

bool UnitSession::tryHeldUnitAgain(CommandResult& discoveryResult, DiscoveryNotes& notes) {
    if (heldUnitPath_.empty() || unitIsOpen(unitConnection)) return false;
    const std::u16string path = heldUnitPath_;
    discoveryResult = findAndOpenUnitAt(unitConnection, path, &notes);
    if (notes.unitInUse) return false;  // still held: the status stands
    // Gone or failed to answer: said as at the start, not left standing silently.
    forgetHeldUnit();
    return true;
}

bool UnitSession::forgetHeldUnit() {
    if (heldUnitPath_.empty()) return false;
    heldUnitPath_.clear();
    return true;
}

bool UnitSession::takeRemoval(const std::u16string& path) {
    if (!unitIsOpen(unitConnection) || !equalIgnoringAsciiCase(unitConnection.devicePath, path.c_str())) return false;
    resetConnection(unitConnection);
    return true;
}
