#include "link/win32/unit_claim_mutex.h"

#include <windows.h>

#include <set>

namespace {

// Paths this process holds, by their global names, for every transport and thread of it.
SRWLOCK processClaimsLock = SRWLOCK_INIT;

std::set<std::wstring>& processClaims() {
    static std::set<std::wstring> claims;
    return claims;
}

class ProcessClaimsGuard {
public:
    ProcessClaimsGuard() { AcquireSRWLockExclusive(&processClaimsLock); }
    ~ProcessClaimsGuard() { ReleaseSRWLockExclusive(&processClaimsLock); }
    ProcessClaimsGuard(const ProcessClaimsGuard&) = delete;
    ProcessClaimsGuard& operator=(const ProcessClaimsGuard&) = delete;
};

// Waiting on the mutex and releasing it is all a claim does; asking for no more lets a program
// open a mutex whose maker granted no more.
constexpr DWORD claimAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// Makes or opens the claim mutex of `path`; nullptr with the system's error otherwise. A
// process that may not make objects in the global namespace (a restricted token) is refused
// there with ERROR_ACCESS_DENIED although no such mutex exists, and claims in its session's
// namespace instead. Refused while the mutex does exist: a program of another user made it, and
// holds the unit.
HANDLE openClaimMutex(const std::u16string& path, DWORD& error) {
    const std::wstring global = unitClaimName(path, ClaimNamespace::global);
    HANDLE mutex = CreateMutexExW(nullptr, global.c_str(), 0, claimAccess);
    if (mutex != nullptr) return mutex;
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED) return nullptr;
    HANDLE existing = OpenMutexW(SYNCHRONIZE, FALSE, global.c_str());
    const DWORD openError = existing == nullptr ? GetLastError() : ERROR_SUCCESS;
    if (existing != nullptr) CloseHandle(existing);
    if (openError != ERROR_FILE_NOT_FOUND) return nullptr;
    mutex = CreateMutexExW(nullptr, unitClaimName(path, ClaimNamespace::session).c_str(), 0, claimAccess);
    if (mutex == nullptr) error = GetLastError();
    return mutex;
}

}  // namespace

std::wstring unitClaimName(const std::u16string& path, ClaimNamespace where) {
    // FNV-1a over the path in lower case: device paths name one interface in any letter case.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char16_t c : path) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        hash = (hash ^ static_cast<std::uint64_t>(c)) * 0x100000001b3ULL;
    }
    wchar_t digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 0xF];
    digits[16] = L'\0';
    const wchar_t* prefix = where == ClaimNamespace::global ? L"Global\\" : L"Local\\";
    return std::wstring(prefix) + L"Miralo60UnitClaim-" + digits;
}

UnitClaimMutexes::~UnitClaimMutexes() {
    while (!held_.empty()) release(held_.begin()->first);
}

UnitClaim UnitClaimMutexes::claim(DeviceHandle handle, const std::u16string& path) {
    const std::wstring key = unitClaimName(path);
    const auto mine = held_.find(handle);
    if (mine != held_.end()) {
        if (mine->second.key == key) return UnitClaim::claimed;
        release(handle);
    }
    {
        // Taken in the list before the mutex is tried, so that another thread of this process
        // asking meanwhile is refused too.
        const ProcessClaimsGuard guard;
        if (!processClaims().insert(key).second) {
            lastError_ = ERROR_SHARING_VIOLATION;
            return UnitClaim::heldByAnother;
        }
    }
    DWORD error = ERROR_SUCCESS;
    UnitClaim result = UnitClaim::unavailable;
    HANDLE mutex = openClaimMutex(path, error);
    if (mutex != nullptr) {
        const DWORD waited = WaitForSingleObject(mutex, 0);
        // Abandoned: its owner ended without releasing it (a crash); the unit is free, and ours.
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            held_[handle] = Held{key, mutex};
            return UnitClaim::claimed;
        }
        error = waited == WAIT_TIMEOUT ? ERROR_SHARING_VIOLATION : GetLastError();
        result = waited == WAIT_TIMEOUT ? UnitClaim::heldByAnother : UnitClaim::unavailable;
        CloseHandle(mutex);
    } else if (error == ERROR_ACCESS_DENIED) {
        error = ERROR_SHARING_VIOLATION;
        result = UnitClaim::heldByAnother;
    }
    {
        const ProcessClaimsGuard guard;
        processClaims().erase(key);
    }
    lastError_ = error;
    return result;
}

void UnitClaimMutexes::release(DeviceHandle handle) {
    const auto found = held_.find(handle);
    if (found == held_.end()) return;
    // On any other thread than the owner's the release fails; the mutex still goes with its
    // handle, once no other process has it open.
    ReleaseMutex(found->second.mutex);
    CloseHandle(found->second.mutex);
    {
        const ProcessClaimsGuard guard;
        processClaims().erase(found->second.key);
    }
    held_.erase(found);
}
