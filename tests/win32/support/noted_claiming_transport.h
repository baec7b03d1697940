// The simulated unit's transport as the tests' build of the program uses it: every call goes to
// the simulation, but the unit is claimed through the named mutex a real unit is claimed
// through, so another process is refused it exactly as it would be; and every listing, open and
// written report is noted, one line each ("<process id> list|open|write"), in a file that all
// the processes of a test append to, so the test can tell which process touched the unit.
#pragma once

#include <string>

#include "link/win32/unit_claim_mutex.h"
#include "sim/forwarding_transport.h"

class NotedClaimingTransport : public ForwardingTransport {
public:
    NotedClaimingTransport(HidTransport& simulation, std::wstring notesFile)
        : ForwardingTransport(simulation), notesFile_(std::move(notesFile)) {}

    bool listInterfaces(std::vector<std::u16string>& paths) override;
    bool listInterfacesWithIds(std::vector<ListedInterface>& interfaces) override;
    DeviceHandle open(const std::u16string& path) override;
    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override;
    UnitClaim claimUnit(DeviceHandle handle, const std::u16string& path) override;
    void close(DeviceHandle handle) override;

private:
    void note(const char* what);

    std::wstring notesFile_;
    UnitClaimMutexes claims_;
};
