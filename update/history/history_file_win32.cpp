// The history file on Windows: appended under a byte-range lock, rotated in place under it.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "update/history/history_file.h"

namespace {

namespace fs = std::filesystem;

// Another program's append holds the lock for a millisecond or so; at most about a second is
// spent waiting for it, after the update's last command.
constexpr int lockAttempts = 500;
constexpr DWORD lockRetryMs = 2;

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

bool lockWithin(HANDLE file, OVERLAPPED& range) {
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &range))
            return true;
        if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
        Sleep(lockRetryMs);
    }
    return false;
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

void dropOldestLines(HANDLE file, std::size_t keep) {
    const std::string text = readAll(file);
    const std::size_t start = newestLinesStart(text, keep);
    if (start == std::string::npos) return;
    LARGE_INTEGER origin{};
    SetFilePointerEx(file, origin, nullptr, FILE_BEGIN);
    if (writeAll(file, text.substr(start))) SetEndOfFile(file);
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
    const FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED range{};
    if (!lockWithin(handle.get(), range)) return false;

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
    if (written) dropOldestLines(handle.get(), keep);
    UnlockFileEx(handle.get(), 0, MAXDWORD, MAXDWORD, &range);
    return written;
}
