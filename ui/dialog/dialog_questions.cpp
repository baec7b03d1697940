/*
 * Both questions load their caption and text from the catalogue into fixed buffers and show a
 * modal warning box owned by the dialog.
 */
#include "ui/dialog/dialog_questions.h"

#include "resources/catalogue.h"
#include "ui/dialog/window_port.h"

namespace {

BoxAnswer askWarning(MessageId caption, MessageId text, BoxButtons buttons) {
    char16_t captionText[messageBufferSize];
    char16_t boxText[messageBufferSize];
    loadMessage(caption, captionText, messageBufferSize);
    loadMessage(text, boxText, messageBufferSize);
    return windowPort().messageBox(boxText, captionText, buttons, BoxIcon::Warning);
}

}  // namespace

bool DialogQuestions::confirmUpdate() {
    return askWarning(msg::confirmCaption, msg::confirmText, BoxButtons::OkCancel) == BoxAnswer::Ok;
}

bool DialogQuestions::confirmOverNewerFirmware() {
    // Only Yes lets the update go on over the newer firmware.
    return askWarning(msg::versionWarningCaption, msg::versionWarning, BoxButtons::YesNo) == BoxAnswer::Yes;
}
