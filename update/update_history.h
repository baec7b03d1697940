// Where every confirmed update leaves a line once its last command has gone: a file in the
// programs, a list in tests. Nothing is kept without one.
#pragma once

#include "update/update_outcome.h"

class UpdateHistory {
public:
    virtual ~UpdateHistory() = default;
    // Must neither fail loudly nor keep the caller waiting: a history that cannot be written
    // changes nothing the user sees.
    virtual void record(const UpdateOutcome& outcome) = 0;
};

void useUpdateHistory(UpdateHistory* history);
// Called by the update with its outcome.
void recordInHistory(const UpdateOutcome& outcome);
