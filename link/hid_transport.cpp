// The transport in use. Until the program (or a test) installs one, a transport with no
// interfaces stands in, so an early call fails plainly instead of touching nothing.
#include "link/hid_transport.h"

#include <utility>

namespace {

// Every query fails, open yields invalidDeviceHandle, and the void calls do nothing.
class AbsentTransport : public HidTransport {
public:
    bool listInterfaces(std::vector<std::u16string>& paths) override {
        paths.clear();
        return false;
    }
    DeviceHandle open(const std::u16string&) override { return invalidDeviceHandle; }
    bool getAttributes(DeviceHandle, HidAttributes&) override { return false; }
    bool getCapabilities(DeviceHandle, HidCapabilities&) override { return false; }
    bool writeReport(DeviceHandle, const std::uint8_t*, std::uint32_t) override { return false; }
    bool readReport(DeviceHandle, std::uint8_t*, std::uint32_t) override { return false; }
    void close(DeviceHandle) override {}
    // Returning unavailable rather than heldByAnother means discovery would not record the unit as
    // in use.
    UnitClaim claimUnit(DeviceHandle, const std::u16string&) override { return UnitClaim::unavailable; }
    void discardPendingReports(DeviceHandle) override {}
    std::uint32_t lastError() override { return 0; }
};

AbsentTransport absentTransport;
HidTransport* currentTransport = &absentTransport;

}  // namespace

// The default reports each path with idsKnown false, so findAndOpenUnit opens every interface to
// learn its ids. It leaves `interfaces` empty when the listing fails.
bool HidTransport::listInterfacesWithIds(std::vector<ListedInterface>& interfaces) {
    interfaces.clear();
    std::vector<std::u16string> paths;
    if (!listInterfaces(paths)) return false;
    for (std::u16string& path : paths) interfaces.push_back({std::move(path), false, {}});
    return true;
}

// A null pointer puts the absent transport back, so hidTransport() always has an object to return.
void useHidTransport(HidTransport* transport) { currentTransport = transport ? transport : &absentTransport; }

HidTransport& hidTransport() { return *currentTransport; }

std::uint32_t lastSystemError() { return currentTransport->lastError(); }
