// The demo's programming unit: a simulated TUNE-CUBE behind the link, plugged in a moment
// after start, its plug events delivered to the dialog through the event loop as the udev
// monitor delivers real ones.
#pragma once

#include <cstdint>
#include <string>

#include "sim/sim_transport.h"
#include "ui/qt/qt_window_port.h"

inline constexpr char16_t demoUnitPath[] = u"/dev/hidraw-demo0";

class DemoNotifications final : public DeviceNotifications {
public:
    // The unit is set up unplugged; `plugDelayMs` after start() it is plugged in.
    DemoNotifications(SimTransport& transport, int plugDelayMs);

    bool start() override;
    void stop() override;

private:
    SimTransport& transport_;
    int plugDelayMs_;
    bool running_ = false;
    std::uint64_t generation_ = 0;
};

// A ready TUNE-CUBE whose ESC holds an older firmware, optionally refusing a block or going
// silent at a block (0: no).
void addDemoUnit(SimTransport& transport, std::uint32_t failAtBlock, std::uint32_t silentAtBlock = 0);
