/*
 * Builds the text a failed update shows from its outcome: failureMessageFor maps the failed step
 * to a catalogue message, and formatFailureText loads that message, then, if the outcome sets
 * errorLineShown, appends a CRLF and the error-code line. That line is formatted with the command
 * result and the last error. Each part is built in a messageBufferSize buffer and appended within
 * the caller's capacity.
 */
#include "update/failure_text.h"

#include "base/wide_text.h"

MessageId failureMessageFor(UpdateStep step) {
    switch (step) {
        case UpdateStep::image:
            return msg::imageDamaged;
        case UpdateStep::lock:
            return msg::lockFailed;
        case UpdateStep::unprotect:
            return msg::unprotectFailed;
        case UpdateStep::erase:
            return msg::eraseFailed;
        case UpdateStep::setAddress:
            return msg::setAddressFailed;
        case UpdateStep::writeBlock:
            return msg::writeBlockFailed;
        case UpdateStep::noUnit:
        case UpdateStep::none:
        case UpdateStep::workerLost:
            // An update that failed before a step of its own had no unit to update.
            break;
    }
    return msg::updateNoUnit;
}

void formatFailureText(const UpdateOutcome& outcome, char16_t* buffer, int capacity) {
    // A null buffer or a capacity of zero or less writes nothing; otherwise the buffer is emptied
    // first, so that each appendBounded call extends a valid string.
    if (buffer == nullptr || capacity <= 0) return;
    buffer[0] = u'\0';
    char16_t text[messageBufferSize];
    loadMessage(failureMessageFor(outcome.failedStep), text, messageBufferSize);
    appendBounded(buffer, capacity, text);
    if (!outcome.errorLineShown) return;
    char16_t format[messageBufferSize];
    char16_t errorLine[messageBufferSize];
    loadMessage(msg::errorCodeLine, format, messageBufferSize);
    formatMessageText(errorLine, messageBufferSize, format, static_cast<std::uint32_t>(outcome.commandResult),
                      outcome.lastError);
    appendBounded(buffer, capacity, u"\r\n");
    appendBounded(buffer, capacity, errorLine);
}
