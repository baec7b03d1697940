// The terminal program's own texts, in English and German like the catalogue's and chosen by
// the same language: its questions, refusals and notices. What the window shows comes from the
// catalogue; these say what only a terminal needs said, and say in its own words what the
// window's texts ask of a mouse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TerminalText {
    startQuestion,        // after 40038: whether to start
    yesNoSuffix,          // after 40023, which is a question already
    confirmedByYes,       // 40038 answered by --yes
    confirmedByForce,     // 40023 answered by --force
    noTerminalToAsk,      // refusal: no terminal and no --yes
    reflashNeedsForce,    // refusal: 2.0 or newer on the ESC, no terminal and no --force
    declined,             // the user answered no
    cancelled,            // a signal before the first command
    mustNotInterrupt,     // %u: seconds left
    waiting,              // --wait: waiting for the next unit
    unitInUse,            // %s: the node of a unit that another program holds
    waitingForClaim,      // --wait: waiting until the other program lets go of the unit
    cannotFollowDevices,  // --wait without device events
    sessionNotHeld,       // %s: why logind held nothing off for the update
    blocks,               // progress: "246/491 blocks"
    timeLeft,             // progress: %s the time as m:ss
    ready,                // the ready status, in place of the window's 40000
    lastStepRunAgain,     // the instructions' last step, in place of 40001's
    lastStepWaiting,      // the same while --wait waits
    nodeMissing,          // --device: %s the path
    nodeNotUnit,          // --device: %s the path, %s its ids (or why they are unknown)
    nodeNotPermitted,     // --device: %s the path, %s the system's reason
    nodeNotOpened,        // --device: %s the path, %s the system's reason
    severalUnits,         // more than one unit and no --device; the list follows
    unitStateReady,       // the list's states, one word or two each
    unitStateNoEsc,
    unitStateWrongMode,
    unitStateIncompatibleEsc,
    unitStateNoAnswer,
    unitStateInUse,
    unitStateNotPermitted,
    unitStateNotOpened,
    historyEmpty,    // --history: %s the file
    historyNowhere,  // --history where no folder for it is known
    // A bench of several units at once.
    benchNeedsYes,          // a bench without --yes: nothing sent
    benchNoUnit,            // a unit chosen by --device or --port that is not there
    benchWaiting,           // --repeat: waiting for units
    benchSending,           // a unit's state while its update runs
    benchDone,              // a unit's state once its update ended (see the result)
    benchWorkerLost,        // %s: how the process that ran the update ended
    benchWorkerNotStarted,  // %s: why the process could not be started
    benchResultUpdated,     // the table's results
    benchResultFailed,
    benchResultLeftAlone,
    benchResultCancelled,
    benchTableHeading,  // the table's column names, separated by '|'
};

// UTF-8, in the current language; formats take printf's %u and %s.
const char* terminalText(TerminalText id);

// Whether an answer typed at a y/N question means yes in the current language (German takes
// "j" and "ja" besides "y" and "yes"); letter case and surrounding blanks do not matter.
bool isAffirmativeAnswer(std::string_view answer);

// terminalText(id) with one number or one text filled in.
std::string formatTerminalText(TerminalText id, std::uint32_t number);
std::string formatTerminalText(TerminalText id, const std::string& text);
std::string formatTerminalText(TerminalText id, const std::string& first, const std::string& second);
