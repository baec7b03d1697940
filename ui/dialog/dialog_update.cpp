#include "ui/dialog/dialog_update.h"

#include "resources/catalogue.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_progress.h"
#include "ui/dialog/dialog_questions.h"
#include "ui/dialog/window_port.h"
#include "update/failure_text.h"

namespace {

void showHint(MessageId hint) {
    char16_t text[messageBufferSize];
    loadMessage(hint, text, messageBufferSize);
    windowPort().setControlText(control::hintBox, text);
    announceHint();
}

}  // namespace

UpdateOutcome runDialogUpdate() {
    DialogQuestions questions;
    DialogProgress progress;
    return dialogSession().update(questions, progress);
}

void showUpdateEnd(const UpdateOutcome& outcome) {
    if (outcome.result == UpdateResult::notConfirmed) return;
    WindowPort& window = windowPort();
    // The record already says what is left of the unit: the new version after a success,
    // nothing after a failure, so the window shows no unit before the box opens.
    window.enableControl(control::updateButton, false);
    refreshVersionFields();
    if (outcome.result == UpdateResult::succeeded) {
        showHint(msg::updateSucceeded);
        return;
    }
    char16_t caption[messageBufferSize];
    char16_t text[messageBufferSize];
    loadMessage(msg::updateFailedCaption, caption, messageBufferSize);
    formatFailureText(outcome, text, messageBufferSize);
    window.messageBox(text, caption, BoxButtons::Ok, BoxIcon::Error);
    showHint(msg::updateFailedHint);
}
