// The update's two questions on a terminal: the confirmation and the version warning, with the
// window's captions and texts. --yes answers the first and --force the second; otherwise they
// are asked with y/N on a terminal, and without one they are refused.
#pragma once

#include <functional>

#include "resources/catalogue.h"
#include "ui/terminal/console.h"
#include "update/update_questions.h"

// Why a question was answered negatively.
enum class Refusal {
    none,
    declined,     // the user answered no
    noTerminal,   // nothing to ask on, and no --yes
    needsForce,   // the version warning with nothing to ask on, and no --force
    interrupted,  // a signal came before or while asking
};

class Confirmation final : public UpdateQuestions {
public:
    Confirmation(Console& console, bool yes, bool force) : console_(console), yes_(yes), force_(force) {}

    // Each shows the question's caption and text on the error stream and answers it.
    bool confirmUpdate() override;
    bool confirmOverNewerFirmware() override;

    // Why the last question was answered negatively; none after an affirmative answer.
    Refusal refusal() const { return refusal_; }
    void reset() { refusal_ = Refusal::none; }
    // Called at each affirmative answer: what follows may be the update's first command.
    std::function<void()> onConfirmed;

private:
    bool ask(MessageId caption, MessageId text, bool versionWarning);
    bool refuse(Refusal why);

    Console& console_;
    bool yes_;
    bool force_;
    Refusal refusal_ = Refusal::none;
};
