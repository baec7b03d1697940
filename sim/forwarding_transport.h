// A transport that passes every call on to another, for tests and benchmarks that watch or
// note some of the calls and override just those.
#pragma once

#include "link/hid_transport.h"

// Each override hands its arguments to target_ unchanged and returns its result. A subclass
// overrides only the calls it watches, then calls ForwardingTransport's version to pass them on.
class ForwardingTransport : public HidTransport {
public:
    // Only a reference is kept, so the target must outlive this object. Handles it returns are the
    // target's own and go back to it unchanged.
    explicit ForwardingTransport(HidTransport& target) : target_(target) {}

    bool listInterfaces(std::vector<std::u16string>& paths) override { return target_.listInterfaces(paths); }
    bool listInterfacesWithIds(std::vector<ListedInterface>& interfaces) override {
        return target_.listInterfacesWithIds(interfaces);
    }
    DeviceHandle open(const std::u16string& path) override { return target_.open(path); }
    bool getAttributes(DeviceHandle handle, HidAttributes& attributes) override {
        return target_.getAttributes(handle, attributes);
    }
    bool getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) override {
        return target_.getCapabilities(handle, capabilities);
    }
    bool writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) override {
        return target_.writeReport(handle, report, length);
    }
    bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) override {
        return target_.readReport(handle, report, length);
    }
    void close(DeviceHandle handle) override { target_.close(handle); }
    UnitClaim claimUnit(DeviceHandle handle, const std::u16string& path) override {
        return target_.claimUnit(handle, path);
    }
    void discardPendingReports(DeviceHandle handle) override { target_.discardPendingReports(handle); }
    // Reads the target's error, so it reflects whichever call the target handled last, including
    // calls made around this wrapper.
    std::uint32_t lastError() override { return target_.lastError(); }
    bool isPermissionError(std::uint32_t error) override { return target_.isPermissionError(error); }

private:
    // Never reseated; every call goes to this one transport.
    HidTransport& target_;
};
