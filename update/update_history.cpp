/*
 * Keeps the one installed history; with none installed, outcomes are dropped.
 */
#include "update/update_history.h"

namespace {

UpdateHistory* currentHistory = nullptr;

}  // namespace

void useUpdateHistory(UpdateHistory* history) { currentHistory = history; }

void recordInHistory(const UpdateOutcome& outcome) {
    if (currentHistory != nullptr) currentHistory->record(outcome);
}
