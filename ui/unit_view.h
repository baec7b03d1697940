// What a front end shows of the unit it holds: each status its session comes to, and the end
// of each update. The window shows them with its controls and boxes, the terminal prints them.
#pragma once

#include "ui/unit_status.h"
#include "update/update_outcome.h"

class UnitView {
public:
    virtual ~UnitView() = default;
    // A discovery's status, or the open unit's removal (unitRemoved).
    virtual void showStatus(const UnitStatus& status) = 0;
    // An update that ran, or was declined at a question.
    virtual void showUpdateEnd(const UpdateOutcome& outcome) = 0;
};
