// The update history in the terminal program: each confirmed update leaves its line in the
// file of the history port, a declined one none; --history prints the newest lines of the file
// as they stand, oldest first, without looking for a unit, and says so when there are none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/terminal/support/flash_fixture.h"
#include "tests/terminal/support/scratch_folder.h"
#include "ui/terminal/exit_status.h"
#include "update/history/file_update_history.h"
#include "update/history/history_file.h"
#include "update/history/history_line.h"
#include "update/update_history.h"

namespace {

// Tests of the update history, run through a fixture that points the program's history at a file
// under a scratch folder for each test and detaches it afterwards. A declined run must leave the
// file empty, and a confirmed one must add exactly one line whose fields match the simulated unit
// and the shipped image. `--history`, with or without a count, prints the newest complete lines
// unchanged, oldest first, without opening a unit. When there are no lines it prints a note on the
// error stream in the locale's language.
class FlashHistoryTest : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        // Both the history file and `history_` sit under this path, so an empty one ends the test
        // here.
        ASSERT_FALSE(folder_.path().empty());
        historyFile = folder_.path() / "state" / "history.log";
        useUpdateHistory(&history_);
    }
    void TearDown() override {
        // Detached before the base teardown so the history is no longer pointed at `history_`,
        // which goes away with the fixture.
        useUpdateHistory(nullptr);
        FlashTest::TearDown();
    }

    ScratchFolder folder_;
    // Members are built in declaration order, so `folder_` already exists when this path is taken
    // from it.
    FileUpdateHistory history_{"miralo60-flash", folder_.path() / "state" / "history.log"};
};

TEST_F(FlashHistoryTest, AConfirmedUpdateLeavesItsLineAndADeclinedOneNone) {
    addUnit();
    interactive = true;
    // The answer "n" declines, so the run ends as not confirmed and must write no line.
    type("n\n");
    EXPECT_EQ(run({}), flashExit::notConfirmed);
    EXPECT_TRUE(readHistoryLines(historyFile, 20).empty());

    EXPECT_EQ(run({"--yes"}), flashExit::updated);

    const std::vector<std::string> lines = readHistoryLines(historyFile, 20);
    ASSERT_EQ(lines.size(), 1u);
    auto fields = historyFields(lines[0]);
    EXPECT_EQ(fields["program"], "miralo60-flash");
    EXPECT_EQ(fields["unit"], "TUNE-CUBE");
    EXPECT_EQ(fields["esc-before"], "1.5");
    EXPECT_EQ(fields["image"], "2.0");
    EXPECT_EQ(fields["result"], "ok");
    EXPECT_EQ(fields["blocks"], "491/491");
    // A successful line records the ESC version before the update but carries no `esc-after` key.
    EXPECT_EQ(fields.count("esc-after"), 0u);
}

// Lines as they stand: the newest N, oldest first, a torn one left out; no unit is looked for.
TEST_F(FlashHistoryTest, HistoryPrintsTheNewestLinesAndLooksForNoUnit) {
    SimInterface& unit = addUnit();
    const std::vector<std::string> written = {
        "time=2026-12-13T05:00:01Z program=miralo60-updater result=ok removed=no",
        "time=2026-12-13T05:00:02Z program=miralo60-flash result=failed removed=yes",
        "time=2026-12-13T05:00:03Z program=miralo60-flash result=ok removed=no",
    };
    for (const std::string& line : written) ASSERT_TRUE(appendHistoryLine(historyFile, line));
    {
        // Appended without a line break, so this line stays incomplete and none of the expected
        // outputs include it.
        std::ofstream torn(historyFile, std::ios::app | std::ios::binary);
        torn << "time=2026-12-13T05:00:04Z program=cut";
    }
    const struct {
        std::vector<std::string> arguments;
        std::string printed;
    } cases[] = {
        {{"--history"}, written[0] + "\n" + written[1] + "\n" + written[2] + "\n"},
        {{"--history", "2"}, written[1] + "\n" + written[2] + "\n"},
        {{"--history=1"}, written[2] + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        // `out()` grows across runs, so each case compares only what its own run added; for
        // example, "--history 2" must add just `written[1]` and `written[2]`.
        const std::size_t outBefore = out().size();
        EXPECT_EQ(run(c.arguments), flashExit::updated);
        EXPECT_EQ(out().substr(outBefore), c.printed);
    }
    EXPECT_EQ(err(), "");
    EXPECT_EQ(unit.openAttempts, 0u) << "--history looked for a unit";
}

TEST_F(FlashHistoryTest, WithoutLinesItSaysSo) {
    const struct {
        const char* name;
        bool place;
        const char* language;
        std::string note;
    } cases[] = {
        {"no file yet", true, "en", "No update has been recorded in " + historyFile.string() + " yet.\n"},
        {"no file yet (de)", true, "de", "In " + historyFile.string() + " wurde noch kein Update aufgezeichnet.\n"},
        {"no place for one", false, "en", "There is no place for the update history here: no home folder is known.\n"},
    };
    const std::filesystem::path file = historyFile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty path stands for "no place for the history", which gives its own note.
        historyFile = c.place ? file : std::filesystem::path();
        const std::size_t errBefore = err().size();
        // --history stands alone: its language comes from the locale.
        const char* before = getenv("LANGUAGE");
        const std::string kept = before != nullptr ? before : "";
        setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(run({"--history"}), flashExit::updated);
        // `LANGUAGE` is restored, or removed if it was unset, so later cases and tests see it as
        // it was.
        if (before != nullptr) {
            setenv("LANGUAGE", kept.c_str(), 1);
        } else {
            unsetenv("LANGUAGE");
        }
        EXPECT_EQ(err().substr(errBefore), c.note);
        EXPECT_EQ(out(), "");
    }
}

}  // namespace
