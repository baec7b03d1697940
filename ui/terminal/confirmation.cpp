/*
 * Both questions go through ask. It prints the caption and text on the error stream, then decides
 * in order: a noted interruption refuses, the matching flag (--force for the warning, --yes for
 * the confirmation) accepts, a non-interactive console refuses, and otherwise a y/N line is read.
 * refuse records the reason and returns false. An acceptance clears the reason and calls
 * onConfirmed.
 */
#include "ui/terminal/confirmation.h"

#include <string>

#include "ui/terminal/answer_line.h"
#include "ui/terminal/interruption.h"
#include "ui/terminal/terminal_texts.h"

bool Confirmation::confirmUpdate() { return ask(msg::confirmCaption, msg::confirmText, false); }

bool Confirmation::confirmOverNewerFirmware() { return ask(msg::versionWarningCaption, msg::versionWarning, true); }

bool Confirmation::refuse(Refusal why) {
    refusal_ = why;
    return false;
}

bool Confirmation::ask(MessageId caption, MessageId text, bool versionWarning) {
    std::ostream& err = console_.err;
    err << catalogueLines(caption) << "\n" << catalogueLines(text);

    // Nothing has been sent yet: a signal noted by now cancels.
    if (interruptionNoted()) return refuse(Refusal::interrupted);
    if (versionWarning ? force_ : yes_) {
        err << "\n"
            << terminalText(versionWarning ? TerminalText::confirmedByForce : TerminalText::confirmedByYes) << "\n";
    } else if (!console_.interactive) {
        err << "\n";
        return refuse(versionWarning ? Refusal::needsForce : Refusal::noTerminal);
    } else {
        // The warning's y/N suffix follows its text directly; the confirmation puts its start
        // question on a new line.
        err << (versionWarning ? terminalText(TerminalText::yesNoSuffix)
                               : std::string("\n") + terminalText(TerminalText::startQuestion));
        err.flush();
        std::string answer;
        const AnswerRead read = readAnswerLine(console_.input, answer);
        if (read == AnswerRead::interrupted) return refuse(Refusal::interrupted);
        if (read != AnswerRead::line || !isAffirmativeAnswer(answer)) {
            // At end of input the user pressed no Enter, so the line is ended here before
            // returning.
            if (read == AnswerRead::endOfInput) err << "\n";
            return refuse(Refusal::declined);
        }
    }
    err.flush();
    refusal_ = Refusal::none;
    if (onConfirmed) onConfirmed();
    return true;
}
