// The history file on Windows: rotated by a new file that replaces it, never cut in place; a
// writer that opened the old file before it was replaced writes to the new one; a replace that
// fails leaves the old file whole; two programs appending at once, rotating often, never lose
// or mix a line.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/win32/support/history_test_line.h"
#include "tests/win32/support/other_process.h"
#include "update/history/history_file.h"
#include "update/history/history_line.h"
#include "update/history/history_replace_guard_win32.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

private:
    HANDLE handle_;
};

// The history opened for reading as another program would, in the given share mode.
HANDLE openElsewhere(const fs::path& file, DWORD share) {
    return CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Everything the handle's file holds, whatever name it has now, if any.
std::string readThrough(HANDLE file) {
    std::string text;
    LARGE_INTEGER start{};
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    return text;
}

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Whether the process holds a handle to the file `mine` is open on, found by copying each of its
// handles in turn, without touching the file as another open would (its share mode could refuse
// the process's own open).
bool holdsAHandleTo(HANDLE process, HANDLE mine) {
    for (std::uintptr_t value = 4; value < 0x4000; value += 4) {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            continue;
        const bool found = GetFileType(copy) == FILE_TYPE_DISK && sameFile(copy, mine);
        CloseHandle(copy);
        if (found) return true;
    }
    return false;
}

bool namesTheSameFile(HANDLE file, const fs::path& path) {
    const Handle named(openElsewhere(path, shareAll));
    return named.valid() && sameFile(file, named.get());
}

std::string asFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::vector<std::string> lines(const std::string& program, int first, int last) {
    std::vector<std::string> result;
    for (int n = first; n <= last; ++n) result.push_back(historyTestLine(program, n));
    return result;
}

class HistoryFileWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("miralo-history-win32-" + std::to_string(GetCurrentProcessId()) + "-" + testName());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "history.log";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static std::string testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    fs::path folder_;
    fs::path file_;
};

TEST_F(HistoryFileWin32Test, ARotationReplacesTheFileWithItsNewestLines) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(appendHistoryLine(file_, historyTestLine("a", n), 3));
    const Handle before(openElsewhere(file_, shareAll));
    ASSERT_TRUE(before.valid());
    ASSERT_TRUE(appendHistoryLine(file_, historyTestLine("a", 4), 3));
    EXPECT_EQ(readHistoryLines(file_, 20), lines("a", 2, 4));
    // What was there stays whole in the old file, which the new one replaced: nothing was cut.
    EXPECT_EQ(readThrough(before.get()), asFileText(lines("a", 1, 4)));
    EXPECT_FALSE(namesTheSameFile(before.get(), file_));
    EXPECT_FALSE(fs::exists(rotationFilePath(file_, GetCurrentProcessId()))) << "the new file took the history's name";
}

TEST_F(HistoryFileWin32Test, AWriterThatOpenedTheOldFileWritesToTheNewOne) {
    ASSERT_TRUE(appendHistoryLine(file_, historyTestLine("old", 1)));
    // Another program holds the lock, as it does while it rotates.
    const Handle held(openElsewhere(file_, shareAll));
    ASSERT_TRUE(held.valid());
    OVERLAPPED range{};
    ASSERT_TRUE(LockFileEx(held.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &range));
    OtherProcess writer(besideThisProgram(L"history_append_tool.exe"), {file_.wstring(), L"waiting", L"1", L"1000"});
    ASSERT_TRUE(writer.started());
    // Until the writer has the old file open, and so waits for its lock (bounded: 10 s).
    bool writerHasItOpen = false;
    for (int tries = 0; tries < 1000 && !(writerHasItOpen = holdsAHandleTo(writer.handle(), held.get())); ++tries)
        Sleep(10);
    EXPECT_TRUE(writerHasItOpen);
    const fs::path fresh = folder_ / "fresh";
    std::ofstream(fresh, std::ios::binary) << asFileText({historyTestLine("new", 1)});
    ASSERT_TRUE(ReplaceFileW(file_.c_str(), fresh.c_str(), nullptr, 0, nullptr, nullptr)) << GetLastError();
    UnlockFileEx(held.get(), 0, MAXDWORD, MAXDWORD, &range);
    ASSERT_TRUE(writer.waitForEnd(10000));
    EXPECT_EQ(writer.exitCode(), 0u);
    EXPECT_EQ(readHistoryLines(file_, 20),
              (std::vector<std::string>{historyTestLine("new", 1), historyTestLine("waiting", 1)}));
}

// A replace takes the old file away before it puts the new one in its place: a program that
// made a history in that moment would keep the new one out. None is made while the guard is held.
TEST_F(HistoryFileWin32Test, NoHistoryIsMadeWhileAReplaceIsUnderWay) {
    {
        const HistoryReplaceGuard replacing(file_, 0);
        ASSERT_TRUE(replacing.held());
        OtherProcess writer(besideThisProgram(L"history_append_tool.exe"),
                            {file_.wstring(), L"waiting", L"1", L"1000"});
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitForEnd(30000));
        EXPECT_EQ(writer.exitCode(), 1u) << "refused after its wait";
        EXPECT_FALSE(fs::exists(file_));
    }
    ASSERT_TRUE(appendHistoryLine(file_, historyTestLine("a", 1)));
    EXPECT_EQ(readHistoryLines(file_, 20), lines("a", 1, 1));
}

TEST_F(HistoryFileWin32Test, AReplaceThatFailsLeavesTheOldFileWhole) {
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(appendHistoryLine(file_, historyTestLine("a", n), 3));
    {
        // A program that holds the history without sharing delete keeps it from being replaced.
        const Handle stubborn(openElsewhere(file_, FILE_SHARE_READ | FILE_SHARE_WRITE));
        ASSERT_TRUE(stubborn.valid());
        EXPECT_TRUE(appendHistoryLine(file_, historyTestLine("a", 4), 3)) << "the line itself was written";
        EXPECT_EQ(readHistoryLines(file_, 20), lines("a", 1, 4));
        EXPECT_TRUE(namesTheSameFile(stubborn.get(), file_));
        EXPECT_FALSE(fs::exists(rotationFilePath(file_, GetCurrentProcessId()))) << "the new file was removed";
    }
    ASSERT_TRUE(appendHistoryLine(file_, historyTestLine("a", 5), 3));
    EXPECT_EQ(readHistoryLines(file_, 20), lines("a", 3, 5));
}

// The numbers of the lines a history_append_tool run appended: all but those it noted refused.
std::vector<int> appendedBy(const fs::path& refusedNotes, int count) {
    std::ifstream in(refusedNotes);
    std::vector<bool> refused(static_cast<std::size_t>(count) + 1, false);
    for (int n = 0; in >> n;)
        if (n >= 1 && n <= count) refused[static_cast<std::size_t>(n)] = true;
    std::vector<int> appended;
    for (int n = 1; n <= count; ++n)
        if (!refused[static_cast<std::size_t>(n)]) appended.push_back(n);
    return appended;
}

// Two programs appending at once, also while they rotate the file: every line lands whole, none
// mixed into another, none lost but those rotated out. Each appends back to back, far more often
// than any program does, so that now and then one is refused the lock after its wait: a refused
// line was said not to be written, and is not there.
TEST_F(HistoryFileWin32Test, TwoProgramsAppendingAtOnceNeverLoseOrMixALine) {
    const struct {
        int linesEach;
        std::size_t keep;
    } cases[] = {{200, 1000}, {200, 40}};
    for (const auto& c : cases) {
        fs::remove(file_);
        const std::wstring startName =
            L"Local\\MiraloHistoryTestStart-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(c.keep);
        const Handle start(CreateEventW(nullptr, TRUE, FALSE, startName.c_str()));
        ASSERT_TRUE(start.valid());
        const std::string programs[] = {"window", "flasher"};
        std::vector<std::unique_ptr<OtherProcess>> writers;
        for (const std::string& program : programs) {
            const fs::path refused = folder_ / (program + ".refused");
            fs::remove(refused);
            writers.push_back(std::make_unique<OtherProcess>(
                besideThisProgram(L"history_append_tool.exe"),
                std::vector<std::wstring>{file_.wstring(), std::wstring(program.begin(), program.end()),
                                          std::to_wstring(c.linesEach), std::to_wstring(c.keep), startName,
                                          refused.wstring()}));
            ASSERT_TRUE(writers.back()->started());
        }
        SetEvent(start.get());
        for (const auto& writer : writers) ASSERT_TRUE(writer->waitForEnd(60000));

        // The lines expected: the newest `keep` of those appended, in the order of the file; each
        // program's that are left are the newest of its own, without a gap.
        std::map<std::string, std::vector<int>> appended;
        std::size_t appendedInAll = 0;
        for (const std::string& program : programs) {
            appended[program] = appendedBy(folder_ / (program + ".refused"), c.linesEach);
            appendedInAll += appended[program].size();
        }
        std::ifstream in(file_, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::size_t breaks = 0;
        for (char ch : text) breaks += ch == '\n' ? 1 : 0;
        const auto kept = readHistoryLines(file_, 5000);
        const std::size_t expected = std::min(c.keep, appendedInAll);
        EXPECT_EQ(kept.size(), expected) << "every line whole, keep " << c.keep;
        EXPECT_EQ(breaks, expected) << "nothing but whole lines, keep " << c.keep;
        std::map<std::string, std::vector<int>> keptOf;
        for (const std::string& line : kept) {
            const auto fields = historyFields(line);
            keptOf[fields.at("program")].push_back(std::stoi(fields.at("n")));
        }
        EXPECT_FALSE(keptOf.empty());
        for (const auto& [program, numbers] : keptOf) {
            const std::vector<int>& all = appended[program];
            ASSERT_LE(numbers.size(), all.size()) << program;
            EXPECT_EQ(numbers, std::vector<int>(all.end() - static_cast<std::ptrdiff_t>(numbers.size()), all.end()))
                << program << ", keep " << c.keep;
        }
        for (const auto& writer : writers) EXPECT_FALSE(fs::exists(rotationFilePath(file_, writer->id())));
    }
}

TEST(HistoryReplaceGuardName, OnePathOneNameInAnyLetterCaseAndOtherPathsOthers) {
    const fs::path file = fs::temp_directory_path() / "state" / "history.log";
    const std::wstring name = historyReplaceGuardName(file);
    EXPECT_EQ(name.rfind(L"Local\\", 0), 0u) << "the user's session";
    std::wstring upper = file.wstring();
    for (wchar_t& c : upper) c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    EXPECT_EQ(historyReplaceGuardName(upper), name);
    EXPECT_EQ(historyReplaceGuardName(file.parent_path() / "." / "history.log"), name);
    for (const fs::path& other :
         {file.parent_path() / "history.log.new-1", file.parent_path().parent_path() / "history.log"})
        EXPECT_NE(historyReplaceGuardName(other), name) << other;
}

}  // namespace
