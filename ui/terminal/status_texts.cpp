#include "ui/terminal/status_texts.h"

#include "ui/terminal/console.h"
#include "ui/terminal/terminal_texts.h"

std::string terminalInstructions(bool waiting) {
    // The steps are paragraphs; the last one is where the window sends the user to its button.
    const std::string steps = catalogueLines(msg::instructions);
    const auto lastStep = steps.rfind("\n\n");
    const std::string kept = lastStep == std::string::npos ? std::string() : steps.substr(0, lastStep + 2);
    return kept + terminalText(waiting ? TerminalText::lastStepWaiting : TerminalText::lastStepRunAgain);
}
