// The programming unit as one front end holds it: what discovery opened in the record, the
// unit that another program holds and the trying of it again, device arrivals and removals,
// and the update. It decides and keeps that state, and hands what came of it to the front
// end's view as values before it returns.
#pragma once

#include <optional>
#include <string>

#include "link/discovery.h"
#include "ui/device_event.h"
#include "ui/unit_status.h"
#include "ui/unit_view.h"
#include "update/update_progress.h"
#include "update/update_questions.h"

class UnitSession {
public:
    explicit UnitSession(UnitView& view) : view_(view) {}
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // Runs discovery and shows what it came to; firstEvaluation is true at the start.
    std::optional<ConnectionOutcome> discover(bool firstEvaluation);
    // Shows a discovery that has just returned `discoveryResult`: every outcome but ready closes
    // the record again before the view is told. Nothing for an arrival whose discovery failed
    // (which changes nothing).
    std::optional<ConnectionOutcome> takeDiscovery(CommandResult discoveryResult, const DiscoveryNotes& notes,
                                                   bool firstEvaluation);
    // Tries the held unit alone again: nothing while it is still held (or none is), else its
    // status as at the start, the held unit forgotten.
    std::optional<ConnectionOutcome> retryHeldUnit();
    // An arrival runs discovery while no unit is open; the removal of the open unit (its path
    // in any letter case) closes it and is shown as a status.
    std::optional<ConnectionOutcome> follow(const DeviceEvent& event);
    // Runs the update through the front end's questions and progress and shows its end.
    UpdateOutcome update(UpdateQuestions& questions, UpdateProgress& progress);

    // The node of the unit that another program holds while it is shown; empty otherwise.
    const std::u16string& heldUnitPath() const { return heldUnitPath_; }
    // Stops trying a held unit again; true when one was being tried.
    bool forgetHeldUnit();

private:
    std::optional<UnitStatus> decide(CommandResult discoveryResult, const DiscoveryNotes& notes, bool firstEvaluation);
    std::optional<ConnectionOutcome> show(const UnitStatus& status);

    UnitView& view_;
    std::u16string heldUnitPath_;
};
