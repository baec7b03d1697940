#include "update/history/history_replace_guard_win32.h"

#include <cstdint>

std::wstring historyReplaceGuardName(const std::filesystem::path& file) {
    std::wstring path(GetFullPathNameW(file.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = GetFullPathNameW(file.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0 || length >= path.size()) path = file.wstring();
    path.resize(length == 0 || length >= path.size() ? path.size() : length);
    // FNV-1a over the full path in lower case: the file system does not tell letter case apart.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (wchar_t c : path) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        hash = (hash ^ static_cast<std::uint64_t>(c)) * 0x100000001b3ULL;
    }
    wchar_t digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 0xF];
    digits[16] = L'\0';
    // The history is the user's own, in the session's namespace.
    return std::wstring(L"Local\\Miralo60HistoryReplace-") + digits;
}

HistoryReplaceGuard::HistoryReplaceGuard(const std::filesystem::path& file, DWORD waitMs)
    : mutex_(CreateMutexW(nullptr, FALSE, historyReplaceGuardName(file).c_str())) {
    if (mutex_ == nullptr) return;
    const DWORD waited = WaitForSingleObject(mutex_, waitMs);
    // Abandoned by a program that ended while it held the guard: held now all the same.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

HistoryReplaceGuard::~HistoryReplaceGuard() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
}
