// The history file on Windows: appended under a byte-range lock, rotated by writing the newest
// lines to a new file that replaces the old one.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "update/history/history_file.h"
#include "update/history/history_replace_guard_win32.h"

namespace {

namespace fs = std::filesystem;

// Another program's append holds the lock for a millisecond or so; at most about a second is
// spent waiting for it, after the update's last command.
constexpr ULONGLONG lockWaitMs = 1000;
constexpr DWORD lockRetryMs = 2;

// Every program opens the history sharing delete: without it the file could not be replaced
// while another program has it open, and they all do whenever one waits for the lock.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool lockBefore(HANDLE file, OVERLAPPED& range, ULONGLONG deadline) {
    for (;;) {
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &range))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
        if (GetTickCount64() >= deadline) return false;
        Sleep(lockRetryMs);
    }
}

// Whether `opened` is the file that `file` names now, told by volume and file index: a handle
// to a file that was replaced stays valid but belongs to the old file, which has no name.
bool stillNamedBy(HANDLE opened, const fs::path& file) {
    BY_HANDLE_FILE_INFORMATION mine{};
    BY_HANDLE_FILE_INFORMATION named{};
    const FileHandle probe(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    return probe.get() != INVALID_HANDLE_VALUE && GetFileInformationByHandle(opened, &mine) &&
           GetFileInformationByHandle(probe.get(), &named) && mine.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           mine.nFileIndexHigh == named.nFileIndexHigh && mine.nFileIndexLow == named.nFileIndexLow;
}

DWORD msBefore(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
}

// The history opened for appending; made where there is none, but never while another program's
// replace has taken the old one away and not yet put the new one in its place.
HANDLE openHistory(const fs::path& file, ULONGLONG deadline) {
    const HANDLE opened = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND) return opened;
    const HistoryReplaceGuard guard(file, msBefore(deadline));
    if (!guard.held()) return INVALID_HANDLE_VALUE;
    return CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The history opened and locked, and still the one at `file`: another program may have replaced
// it (dropping its oldest lines) while this one waited for the lock.
HANDLE openLocked(const fs::path& file, OVERLAPPED& range) {
    const ULONGLONG deadline = GetTickCount64() + lockWaitMs;
    for (;;) {
        const HANDLE opened = openHistory(file, deadline);
        if (opened == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
        if (!lockBefore(opened, range, deadline)) {
            CloseHandle(opened);
            return INVALID_HANDLE_VALUE;
        }
        if (stillNamedBy(opened, file)) return opened;
        UnlockFileEx(opened, 0, MAXDWORD, MAXDWORD, &range);
        CloseHandle(opened);
        if (GetTickCount64() >= deadline) return INVALID_HANDLE_VALUE;
    }
}

bool writeAll(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

std::string readAll(HANDLE file) {
    std::string text;
    LARGE_INTEGER start{};
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    return text;
}

// The kept lines written to a file beside the history, on disk before it replaces the history.
// ReplaceFileW rather than MoveFileExW: a rename over a file that is open fails on Windows
// (unless the system offers POSIX rename semantics), and the history is always open here, by
// this program that holds its lock and by any that wait for it; ReplaceFileW replaces a file
// whose every handle shares delete, and those handles keep the old file. It moves the old file
// away before it moves the new one in, hence the guard.
void replaceWith(const fs::path& file, const std::string& kept) {
    const fs::path fresh = rotationFilePath(file, GetCurrentProcessId());
    bool whole = false;
    {
        const FileHandle out(
            CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (out.get() == INVALID_HANDLE_VALUE) return;
        whole = writeAll(out.get(), kept) && FlushFileBuffers(out.get());
    }
    if (!whole) {
        DeleteFileW(fresh.c_str());
        return;
    }
    const HistoryReplaceGuard guard(file, static_cast<DWORD>(lockWaitMs));
    if (guard.held() &&
        ReplaceFileW(file.c_str(), fresh.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return;
    // Some failures come after the old file was taken away: the new one then takes its name, so
    // that the history stays. Where the old one is still there, it stays whole and the new one
    // goes.
    if (!guard.held() || !MoveFileExW(fresh.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) DeleteFileW(fresh.c_str());
}

void dropOldestLines(HANDLE file, const fs::path& path, std::size_t keep) {
    if (const auto kept = rotatedHistoryText(readAll(file), keep)) replaceWith(path, *kept);
}

}  // namespace

fs::path defaultHistoryPath() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0') return {};
    return fs::path(local) / L"ZELMARIN" / L"MIRALO 60 Firmware Updater" / L"history.log";
}

bool appendHistoryLine(const fs::path& file, const std::string& line, std::size_t keep) {
    if (file.empty()) return false;
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    OVERLAPPED range{};
    const FileHandle handle(openLocked(file, range));
    if (handle.get() == INVALID_HANDLE_VALUE) return false;

    LARGE_INTEGER size{};
    GetFileSizeEx(handle.get(), &size);
    bool endTornLine = false;
    if (size.QuadPart > 0) {
        // A line torn by a crash is ended first, so that the new one stands on its own.
        LARGE_INTEGER last{};
        last.QuadPart = size.QuadPart - 1;
        SetFilePointerEx(handle.get(), last, nullptr, FILE_BEGIN);
        char c = '\n';
        DWORD read = 0;
        endTornLine = ReadFile(handle.get(), &c, 1, &read, nullptr) && read == 1 && c != '\n';
    }
    std::string text;
    text.reserve(line.size() + 4);
    if (endTornLine) text.append("\r\n", 2);
    text.append(line);
    text.append("\r\n", 2);
    LARGE_INTEGER end{};
    SetFilePointerEx(handle.get(), end, nullptr, FILE_END);
    const bool written = writeAll(handle.get(), text);
    // Read back whole after the update's last command: a few hundred kilobytes at most. The
    // lock is held until the new file has replaced this one.
    if (written) dropOldestLines(handle.get(), file, keep);
    UnlockFileEx(handle.get(), 0, MAXDWORD, MAXDWORD, &range);
    return written;
}
