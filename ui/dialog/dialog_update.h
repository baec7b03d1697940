// What the Update button does in the main dialog: the update with the dialog's boxes and its
// progress window, and what it came to shown as the system shows it.
#pragma once

#include "update/update_outcome.h"

// Runs the update through the dialog's questions and progress window, then shows its end.
UpdateOutcome runDialogUpdate();
// The end of an update in the dialog: after a success the success text; after a failure the
// error box, then the failure hint; the Update button disabled and the version fields redrawn
// from the record either way. An update that was not confirmed changes nothing.
void showUpdateEnd(const UpdateOutcome& outcome);
