// Claiming a programming unit on Windows: one named mutex per interface path, owned for as long
// as the claim lasts. Every process that claims through this code excludes every other, also
// under Wine, which does not enforce the share mode of a HID open. The system gives up the
// ownership of a process that ends, so a crash never leaves the unit locked.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "link/hid_transport.h"

// Where a claim's mutex is named: the global namespace, so that the programs of every session
// on the machine exclude each other, or the session's own where a process may not make objects
// in the global one.
enum class ClaimNamespace { global, session };

// The name of the mutex through which a program claims the unit at `path`; letter case in the
// path does not change it.
std::wstring unitClaimName(const std::u16string& path, ClaimNamespace where = ClaimNamespace::global);

// The claims one transport holds, each by the handle it was taken through. A path is claimed
// once per process, whichever transport or handle asks: a mutex lets its owner take it again,
// so the process keeps its own list beside the system's. Claims are taken and ended on one
// thread (the link's), because only the owning thread can release a mutex.
class UnitClaimMutexes {
public:
    UnitClaimMutexes() = default;
    ~UnitClaimMutexes();
    UnitClaimMutexes(const UnitClaimMutexes&) = delete;
    UnitClaimMutexes& operator=(const UnitClaimMutexes&) = delete;

    // Claims the unit at `path` for the open handle. A handle that holds the claim already keeps it.
    UnitClaim claim(DeviceHandle handle, const std::u16string& path);
    // Ends the claim taken through the handle, if any.
    void release(DeviceHandle handle);
    // Why the last claim was not taken: ERROR_SHARING_VIOLATION when another holds the unit,
    // otherwise the system's error.
    std::uint32_t lastError() const { return lastError_; }

private:
    struct Held {
        std::wstring key;  // the path's global name, the same whichever namespace took it
        void* mutex;
    };
    std::map<DeviceHandle, Held> held_;
    std::uint32_t lastError_ = 0;
};
