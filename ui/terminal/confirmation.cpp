#include "ui/terminal/confirmation.h"

#include "ui/terminal/answer_line.h"
#include "ui/terminal/interruption.h"
#include "ui/terminal/terminal_texts.h"

BoxAnswer Confirmation::refuse(Refusal why, BoxButtons buttons) {
    refusal_ = why;
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Cancel;
}

BoxAnswer Confirmation::ask(const std::u16string& text, const std::u16string& caption, BoxButtons buttons) {
    const bool versionWarning = buttons == BoxButtons::YesNo;
    std::ostream& err = console_.err;
    err << terminalLines(caption) << "\n" << terminalLines(text);

    // Nothing has been sent yet: a signal noted by now cancels.
    if (interruptionNoted()) return refuse(Refusal::interrupted, buttons);
    if (versionWarning ? force_ : yes_) {
        err << "\n"
            << terminalText(versionWarning ? TerminalText::confirmedByForce : TerminalText::confirmedByYes) << "\n";
    } else if (!console_.interactive) {
        err << "\n";
        return refuse(versionWarning ? Refusal::needsForce : Refusal::noTerminal, buttons);
    } else {
        err << (versionWarning ? terminalText(TerminalText::yesNoSuffix)
                               : std::string("\n") + terminalText(TerminalText::startQuestion));
        err.flush();
        std::string answer;
        const AnswerRead read = readAnswerLine(console_.input, answer);
        if (read == AnswerRead::interrupted) return refuse(Refusal::interrupted, buttons);
        if (read != AnswerRead::line || !isAffirmativeAnswer(answer)) {
            if (read == AnswerRead::endOfInput) err << "\n";
            return refuse(Refusal::declined, buttons);
        }
    }
    err.flush();
    refusal_ = Refusal::none;
    if (onConfirmed) onConfirmed();
    return versionWarning ? BoxAnswer::Yes : BoxAnswer::Ok;
}
