// The history file: kept where the user's state belongs, rotated at its newest lines, never
// mixed by two writers, never broken by a torn line, and no harm where it cannot be written.
#include "update/history/history_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "update/history/history_line.h"

namespace {

namespace fs = std::filesystem;

std::string lineNumber(const std::string& program, int number) {
    return "time=2026-12-13T05:00:12Z program=" + program + " n=" + std::to_string(number) + " removed=no";
}

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("miralo-history-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        file_ = folder_ / "state" / "miralo60-updater" / "history.log";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    fs::path file_;
};

TEST_F(HistoryFileTest, LinesAreAppendedInFoldersMadeOnTheWay) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(appendHistoryLine(file_, lineNumber("a", n)));
    const auto lines = readHistoryLines(file_, 20);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], lineNumber("a", 1));
    EXPECT_EQ(lines[2], lineNumber("a", 3));
    EXPECT_EQ(readHistoryLines(file_, 2), std::vector<std::string>(lines.begin() + 1, lines.end()));
    EXPECT_TRUE(readHistoryLines(folder_ / "nothing-here", 20).empty());
}

TEST_F(HistoryFileTest, OnlyTheNewestLinesAreKept) {
    for (int n = 1; n <= 1003; ++n) ASSERT_TRUE(appendHistoryLine(file_, lineNumber("a", n)));
    const auto lines = readHistoryLines(file_, 5000);
    ASSERT_EQ(lines.size(), historyKeepLines);
    EXPECT_EQ(lines.front(), lineNumber("a", 4));
    EXPECT_EQ(lines.back(), lineNumber("a", 1003));
}

TEST(HistoryTrim, TheNewestLinesBeginAfterTheOnesDropped) {
    const struct {
        std::string text;
        std::size_t keep;
        std::size_t start;
    } cases[] = {
        {"", 2, std::string::npos},
        {"a\nb\n", 2, std::string::npos},
        {"a\nb\nc\n", 2, 2},
        {"a\nbb\nc\n", 1, 5},
        {"a\nb\n", 0, 4},
        // A torn tail goes with the last whole line.
        {"a\nb\ntorn", 1, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(newestLinesStart(c.text, c.keep), c.start) << c.text << " keep " << c.keep;
}

TEST(HistoryTrim, ARotationKeepsTheNewestLinesOrLeavesTheTextAlone) {
    const struct {
        std::string text;
        std::size_t keep;
        std::optional<std::string> kept;
    } cases[] = {
        {"a\nb\n", 2, std::nullopt},
        {"a\r\nb\r\nc\r\n", 2, "b\r\nc\r\n"},
        {"a\nb\ntorn", 1, "b\ntorn"},
        {"a\nb\n", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rotatedHistoryText(c.text, c.keep), c.kept) << c.text << " keep " << c.keep;
}

TEST(HistoryTrim, ARotationWritesBesideTheHistoryInAFileOfEachProcess) {
    const fs::path file = fs::path("state") / "history.log";
    const fs::path first = rotationFilePath(file, 41);
    EXPECT_EQ(first.parent_path(), file.parent_path());
    EXPECT_NE(first, file);
    EXPECT_NE(rotationFilePath(file, 42), first);
    EXPECT_EQ(rotationFilePath(file, 41), first);
}

TEST_F(HistoryFileTest, ALineTornByACrashStaysApartAndIsLeftOutByTheReader) {
    ASSERT_TRUE(appendHistoryLine(file_, lineNumber("a", 1)));
    {
        std::ofstream torn(file_, std::ios::binary | std::ios::app);
        torn << "time=2026-12-13T05:01:00Z program=a n=2 res";
    }
    EXPECT_EQ(readHistoryLines(file_, 20), std::vector<std::string>{lineNumber("a", 1)});
    ASSERT_TRUE(appendHistoryLine(file_, lineNumber("a", 3)));
    EXPECT_EQ(readHistoryLines(file_, 20), (std::vector<std::string>{lineNumber("a", 1), lineNumber("a", 3)}));
#ifdef _WIN32
    const char* endedTorn = " res\r\n";  // lines end as Notepad expects them there
#else
    const char* endedTorn = " res\n";
#endif
    EXPECT_NE(contentsOf(file_).find(endedTorn), std::string::npos) << "the torn piece ended on its own line";
}

// Where the history cannot go, the append says so and nothing else happens.
TEST_F(HistoryFileTest, UnwritablePlacesAreRefusedQuietly) {
    fs::create_directories(folder_);
    const fs::path folderInItsPlace = folder_ / "history.log";
    fs::create_directories(folderInItsPlace);
    const fs::path fileWhereTheFolderGoes = folder_ / "plain";
    std::ofstream(fileWhereTheFolderGoes) << "x";
    for (const fs::path& place : {folderInItsPlace, fileWhereTheFolderGoes / "history.log", fs::path()}) {
        EXPECT_FALSE(appendHistoryLine(place, lineNumber("a", 1))) << place;
    }
    EXPECT_TRUE(fs::is_directory(folderInItsPlace));
    EXPECT_EQ(contentsOf(fileWhereTheFolderGoes), "x");
}

#ifndef _WIN32
TEST_F(HistoryFileTest, AFullDiskLeavesTheLinesThatWereThere) {
    ASSERT_TRUE(appendHistoryLine(file_, lineNumber("a", 1)));
    const std::string before = contentsOf(file_);
    // A file size limit makes every further write fail as a full disk does, in a child alone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size(), before.size()};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(appendHistoryLine(file_, lineNumber("a", 2)) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the append said it wrote";
    EXPECT_EQ(readHistoryLines(file_, 20), std::vector<std::string>{lineNumber("a", 1)});
}

// Two programs appending at once, also while one of them rotates the file: every line lands
// whole, none mixed into another, none lost but those rotated out.
TEST_F(HistoryFileTest, TwoWritersAtOnceNeverMixWithinALine) {
    const struct {
        int linesEach;
        std::size_t keep;
    } cases[] = {{300, 1000}, {400, 500}};
    for (const auto& c : cases) {
        fs::remove_all(folder_);
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) {
                bool all = true;
                for (int n = 1; n <= c.linesEach; ++n)
                    all = appendHistoryLine(file_, lineNumber(w == 0 ? "window" : "flasher", n), c.keep) && all;
                _exit(all ? 0 : 1);
            }
        }
        for (pid_t writer : writers) {
            int status = 0;
            waitpid(writer, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string text = contentsOf(file_);
        std::size_t breaks = 0;
        for (char ch : text) breaks += ch == '\n' ? 1 : 0;
        const auto lines = readHistoryLines(file_, 5000);
        const std::size_t expected = std::min<std::size_t>(c.keep, 2 * static_cast<std::size_t>(c.linesEach));
        EXPECT_EQ(lines.size(), expected) << "every line whole";
        EXPECT_EQ(breaks, expected) << "nothing but whole lines";
        // Each writer's lines that are left run without a gap up to its newest one.
        std::map<std::string, int> lastSeen;
        for (const std::string& line : lines) {
            const auto fields = historyFields(line);
            const int n = std::stoi(fields.at("n"));
            int& last = lastSeen[fields.at("program")];
            if (last != 0) {
                EXPECT_EQ(n, last + 1) << fields.at("program");
            }
            last = n;
        }
        EXPECT_EQ(lastSeen["window"], c.linesEach);
        EXPECT_EQ(lastSeen["flasher"], c.linesEach);
    }
}

// Whether the process has the file open, as /proc tells.
bool hasOpen(pid_t process, const fs::path& file) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == file) return true;
    }
    return false;
}

// A writer that opened the file while another held it and meanwhile put a new file in its
// place must write to the new one: a line written to the replaced file would be lost.
TEST_F(HistoryFileTest, AWriterThatWaitedWhileTheFileWasReplacedWritesToTheNewOne) {
    ASSERT_TRUE(appendHistoryLine(file_, lineNumber("old", 1)));
    const int held = ::open(file_.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    int closed[2];
    ASSERT_EQ(::pipe(closed), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(held);  // the lock belongs to the open file, which the child would share
        const char done = 1;
        (void)!::write(closed[1], &done, 1);
        _exit(appendHistoryLine(file_, lineNumber("waiting", 1)) ? 0 : 1);
    }
    char done = 0;
    ASSERT_EQ(::read(closed[0], &done, 1), 1);
    ::close(closed[0]);
    ::close(closed[1]);
    // Until the writer has the old file open and waits for its lock (bounded: 10 s).
    for (int tries = 0; tries < 10000 && !hasOpen(writer, file_); ++tries) ::usleep(1000);
    EXPECT_TRUE(hasOpen(writer, file_));
    const fs::path fresh = file_.string() + ".fresh";
    std::ofstream(fresh, std::ios::binary) << lineNumber("new", 1) << "\n";
    fs::rename(fresh, file_);
    ::close(held);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readHistoryLines(file_, 20), (std::vector<std::string>{lineNumber("new", 1), lineNumber("waiting", 1)}));
}

TEST(HistoryPath, FollowsTheUsersStateFolder) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const std::string saved = savedState != nullptr ? savedState : "";
    setenv("XDG_STATE_HOME", "/tmp/state-here", 1);
    EXPECT_EQ(defaultHistoryPath(), fs::path("/tmp/state-here/miralo60-updater/history.log"));
    setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(defaultHistoryPath(), fs::path(std::getenv("HOME")) / ".local/state/miralo60-updater/history.log");
    if (savedState != nullptr) {
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
}
#endif

}  // namespace
