// What a failed update says to the user: the failed step's text and, unless the step failed
// for want of a unit, the line with the command's result and the last error. The window shows
// it in its error box, the terminal prints it; both from the outcome.
#pragma once

#include "resources/catalogue.h"
#include "update/update_outcome.h"

// The text of the step the update failed at.
MessageId failureMessageFor(UpdateStep step);
// The step's text and the error line where the box shows it, within `capacity`.
void formatFailureText(const UpdateOutcome& outcome, char16_t* buffer, int capacity);
