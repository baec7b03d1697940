// On Windows a file that is open cannot be renamed over: the history is replaced by moving the
// old file away and the new one into its place, and for that moment no file has its name. A
// program that made the history then would start it anew beside the one being put in place. The
// guard, a mutex named after the history's path, is held across the replace and across the
// making of a history that is not there, so that neither happens within the other.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

// The guard's name for `file`: the same for every spelling of its full path in letter case.
std::wstring historyReplaceGuardName(const std::filesystem::path& file);

class HistoryReplaceGuard {
public:
    // Waits at most `waitMs` for the guard; held() tells whether it came.
    HistoryReplaceGuard(const std::filesystem::path& file, DWORD waitMs);
    ~HistoryReplaceGuard();
    HistoryReplaceGuard(const HistoryReplaceGuard&) = delete;
    HistoryReplaceGuard& operator=(const HistoryReplaceGuard&) = delete;

    bool held() const { return held_; }

private:
    HANDLE mutex_;
    bool held_ = false;
};
