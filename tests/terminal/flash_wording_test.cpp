// The terminal program never sends its user to a button: every text it prints, in English and
// German, is free of clicking and of the Update button; where the window's texts do so (the
// instructions' last step, the ready status), the terminal says what to do in its own words.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/outcome_units.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/console.h"
#include "ui/terminal/demo/plug_script.h"
#include "ui/terminal/flash_options.h"
#include "ui/terminal/status_texts.h"
#include "ui/terminal/terminal_texts.h"

namespace {

// Every wording check runs once in each language the program offers.
const Language languages[] = {Language::English, Language::German};

// Used both as the `--lang` argument and to name the language in failure messages.
const char* code(Language language) { return language == Language::German ? "de" : "en"; }

std::string lowered(std::string text) {
    // Characters are converted through `unsigned char` so that bytes of UTF-8 text above 127 are
    // passed to `tolower` as valid values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What a text may not say on a terminal; empty when it says none of it.
std::string mouseWords(const std::string& text) {
    std::string found;
    // These are matched regardless of case, so "Click" and the German "Klicken" are caught as
    // well.
    for (const char* word : {"click", "klick"}) {
        if (lowered(text).find(word) != std::string::npos) found += std::string(word) + " ";
    }
    // These are matched exactly as written. The lower-case word "update" in prose therefore
    // passes, while a quoted name of the Update button, in any of the three quoting styles, does
    // not.
    for (const char* word : {"Button", "'Update'", "„Update“", "“Update”"}) {
        if (text.find(word) != std::string::npos) found += std::string(word) + " ";
    }
    // Lists every word found, each followed by a space, so a failure shows all of them at once.
    return found;
}

TEST(TerminalWording, TheInstructionsKeepTheWindowsStepsButTheLast) {
    for (Language language : languages) {
        SCOPED_TRACE(code(language));
        useLanguage(language);
        const std::string window = catalogueLines(msg::instructions);
        // Guards the test's premise: if the window's text needed no replacement, the checks below
        // would prove nothing.
        EXPECT_NE(mouseWords(window), "") << "the window's own text asks for a click: nothing to replace";
        // Keeps the window's text up to and including its last blank line, which is the steps
        // before the final one.
        const std::string steps = window.substr(0, window.rfind("\n\n") + 2);
        for (bool waiting : {false, true}) {
            const std::string told = terminalInstructions(waiting);
            // The terminal text must begin with exactly those window steps, whether or not the
            // program is waiting.
            EXPECT_EQ(told.rfind(steps, 0), 0u) << told;
            for (const char* step : {"1.)", "2.)", "3.)"}) EXPECT_NE(steps.find(step), std::string::npos) << step;
            // Whatever follows the shared steps must be the terminal's own step 4, naming the
            // program instead of a button.
            const std::string last = told.substr(steps.size());
            EXPECT_EQ(last, terminalText(waiting ? TerminalText::lastStepWaiting : TerminalText::lastStepRunAgain));
            EXPECT_EQ(last.rfind("4.)\n", 0), 0u) << last;
            EXPECT_NE(last.find("miralo60-flash"), std::string::npos) << last;
            EXPECT_EQ(mouseWords(told), "") << told;
        }
    }
    // Switches back to English so that tests run afterwards find the default language.
    useLanguage(Language::English);
}

TEST(TerminalWording, NoTextOfTheTerminalAsksForAClick) {
    for (Language language : languages) {
        useLanguage(language);
        // Checks every terminal text id from 0 through `historyNowhere`; each one must exist in
        // both languages and be free of mouse words.
        for (int id = 0; id <= static_cast<int>(TerminalText::historyNowhere); ++id) {
            const std::string text = terminalText(static_cast<TerminalText>(id));
            EXPECT_NE(text, "") << code(language) << " text " << id << " is missing";
            EXPECT_EQ(mouseWords(text), "") << code(language) << ": " << text;
        }
    }
    useLanguage(Language::English);
    std::ostringstream out;
    std::ostringstream err;
    const char* help[] = {"miralo60-flash", "--help"};
    // The help text is checked as well, from both output streams, since `--help` goes through
    // option parsing and not through `terminalText`.
    parseFlashOptions(2, help, out, err);
    EXPECT_EQ(mouseWords(out.str() + err.str()), "") << out.str();
}

// Every way a run goes, in both languages: nothing printed asks for a click.
TEST_F(FlashTest, NothingPrintedAsksForAClick) {
    struct Run {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> arguments;
        bool waits;
    };
    // Each setup captures its own copy of the config, so one `Run` never sees another run's unit.
    const auto unitWith = [this](SimUnitConfig config) { return [this, config] { addUnit(config); }; };
    const std::vector<Run> runs = {
        {"no unit", [] {}, {"--yes"}, false},
        {"no unit, waiting", [] {}, {"--yes", "--wait"}, true},
        {"wrong mode", unitWith(unitInWrongMode()), {"--yes"}, false},
        {"no ESC", unitWith(unitWithoutReadyEsc()), {"--yes"}, false},
        {"incompatible ESC", unitWith(unitWithOtherEsc()), {"--yes"}, false},
        {"closed to this user",
         [this] {
             // A unit that the bench lists but that cannot be opened.
             sim().listsIds = true;
             addUnit().openFails = true;
         },
         {"--yes"},
         false},
        {"updated", unitWith({}), {"--yes"}, false},
        {"declined", unitWith({}), {}, false},
        {"failed", [this] { addUnit().simUnit().addFault(SimFault::errorAtBlock(3, 0x77)); }, {"--yes"}, false},
        {"several units",
         [this] {
             addUnit({}, u"/dev/hidraw-a");
             addUnit({}, u"/dev/hidraw-b");
         },
         {"--yes"},
         false},
        {"named node missing", [] {}, {"--yes", "--device", "/dev/hidraw-none"}, false},
    };
    for (Language language : languages) {
        for (const Run& r : runs) {
            SCOPED_TRACE(std::string(r.name) + " (" + code(language) + ")");
            // A fresh stage for each run, so units added by an earlier run are gone; the old stage
            // is still checked when the test ends.
            newStage();
            r.setUp();
            std::vector<std::string> arguments = r.arguments;
            arguments.insert(arguments.end(), {"--lang", code(language)});
            // An event source with no steps. Runs that wait get it, so the program's only way out
            // of waiting is the Ctrl-C raised below.
            PlugScript quiet(sim(), {});
            useLanguage(language);
            // Once the waiting text is printed, a Ctrl-C is raised, which ends the wait and the
            // run.
            if (r.waits) errText.watchFor(terminalText(TerminalText::waiting), [] { raise(SIGINT); });
            // Output builds up across all runs, so only what this run adds is checked.
            const std::size_t errBefore = err().size();
            const std::size_t outBefore = out().size();

            run(arguments, r.waits ? &quiet : nullptr);

            const std::string printed = err().substr(errBefore) + out().substr(outBefore);
            // A run that printed nothing would pass the mouse-word check without testing anything.
            EXPECT_NE(printed, "");
            EXPECT_EQ(mouseWords(printed), "") << printed;
        }
    }
}

}  // namespace
