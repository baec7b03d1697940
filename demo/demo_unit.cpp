#include "demo/demo_unit.h"

#include <QTimer>

#include "ui/device_event.h"
#include "ui/dialog/connection_state.h"

namespace {

// A status the demo unit refuses a block with, so the failure report has a code to show.
constexpr std::uint32_t demoBlockRefusal = 0x000000E7;

void deliverLater(const std::u16string& path, bool arrived) {
    // Queued like a socket event, never handled inside the transport call that caused it.
    QTimer::singleShot(0, [path, arrived] {
        handleDeviceChange(DeviceEvent{arrived ? DeviceChange::arrived : DeviceChange::removed, path});
    });
}

}  // namespace

void addDemoUnit(SimTransport& transport, std::uint32_t failAtBlock, std::uint32_t silentAtBlock) {
    SimUnitConfig config;
    config.productId = tuneCubeProductId;
    config.escFirmwareVersion = 0x0105;
    SimInterface& unit = transport.addUnit(demoUnitPath, config);
    if (failAtBlock > 0) unit.simUnit().addFault(SimFault::errorAtBlock(failAtBlock, demoBlockRefusal));
    if (silentAtBlock > 0) unit.simUnit().addFault(SimFault::atBlock(SimFaultKind::noReply, silentAtBlock));
    transport.unplug(demoUnitPath);
}

DemoNotifications::DemoNotifications(SimTransport& transport, int plugDelayMs)
    : transport_(transport), plugDelayMs_(plugDelayMs) {}

bool DemoNotifications::start() {
    running_ = true;
    const std::uint64_t generation = ++generation_;
    transport_.onPlugChange = [this](const std::u16string& path, bool arrived) {
        if (running_) deliverLater(path, arrived);
    };
    QTimer::singleShot(plugDelayMs_, [this, generation] {
        if (running_ && generation == generation_) transport_.plug(demoUnitPath);
    });
    return true;
}

void DemoNotifications::stop() {
    running_ = false;
    transport_.onPlugChange = nullptr;
}
