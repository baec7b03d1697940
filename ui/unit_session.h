// The programming unit as one front end holds it: what discovery opened in the record, the
// unit that another program holds and the trying of it again, and the removal of the open
// unit. It decides and keeps that state, and returns what came of it as a value; showing it is
// the front end's.
#pragma once

#include <optional>
#include <string>

#include "link/discovery.h"
#include "ui/unit_status.h"

class UnitSession {
public:
    UnitSession() = default;
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // A discovery that has just returned `discoveryResult`: every outcome but ready closes the
    // record again, before the front end shows anything. Nothing for an arrival whose
    // discovery failed (which changes nothing); firstEvaluation is true at the start and when a
    // held unit has been tried again.
    std::optional<UnitStatus> takeDiscovery(CommandResult discoveryResult, const DiscoveryNotes& notes,
                                            bool firstEvaluation);
    // Tries the held unit alone again. False while it is still held (nothing to show); true
    // when it is not, with what its discovery returned for takeDiscovery: the held unit is
    // forgotten then. Only while a held unit is shown and no unit is open.
    bool tryHeldUnitAgain(CommandResult& discoveryResult, DiscoveryNotes& notes);
    // The node of the unit that another program holds while it is shown; empty otherwise.
    const std::u16string& heldUnitPath() const { return heldUnitPath_; }
    // Stops trying a held unit again; true when one was being tried.
    bool forgetHeldUnit();
    // A removal: when `path` is the open unit's (letter case ignored), the record is closed.
    // True when it was.
    bool takeRemoval(const std::u16string& path);

private:
    std::u16string heldUnitPath_;
};
