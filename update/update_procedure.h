// What the Update button does.
#pragma once

#include "update/update_outcome.h"
#include "update/update_progress.h"
#include "update/update_questions.h"

// Asks `questions`, then sends the image to the open unit with its fixed steps and pauses,
// telling `progress` how the blocks go. Returns what it came to; by then the session hold is
// let go, the history told, and the record holds the new version after a success and is
// empty after a failure. Nothing is shown: the front end shows the outcome.
UpdateOutcome runUpdate(UpdateQuestions& questions, UpdateProgress& progress);
