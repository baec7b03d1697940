// The update's two questions on a terminal: the confirmation (an OK/Cancel box in the window)
// and the version warning (a Yes/No box). --yes answers the first and --force the second;
// otherwise they are asked with y/N on a terminal, and without one they are refused.
#pragma once

#include <functional>
#include <string>

#include "ui/terminal/console.h"
#include "ui/window_port.h"

// Why a question was answered negatively.
enum class Refusal {
    none,
    declined,     // the user answered no
    noTerminal,   // nothing to ask on, and no --yes
    needsForce,   // the version warning with nothing to ask on, and no --force
    interrupted,  // a signal came before or while asking
};

class Confirmation {
public:
    Confirmation(Console& console, bool yes, bool force) : console_(console), yes_(yes), force_(force) {}

    // Shows the box's caption and text on the error stream and answers it: the affirmative
    // answer of its buttons, or the negative one (and the reason in refusal()).
    BoxAnswer ask(const std::u16string& text, const std::u16string& caption, BoxButtons buttons);

    // Why the last question was answered negatively; none after an affirmative answer.
    Refusal refusal() const { return refusal_; }
    void reset() { refusal_ = Refusal::none; }
    // Called at each affirmative answer: what follows may be the update's first command.
    std::function<void()> onConfirmed;

private:
    BoxAnswer refuse(Refusal why, BoxButtons buttons);

    Console& console_;
    bool yes_;
    bool force_;
    Refusal refusal_ = Refusal::none;
};
