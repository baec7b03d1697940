// Serves the Qt event loop from inside the link's waits: painting, exposure, the window
// manager's messages and its liveness pings go through. Window-system input stays queued
// (and is dropped after the update by the input blocker), and the device notifications are
// held: udev events wait in the monitor's socket until the work in hand has returned.
#pragma once

#include "link/keep_alive.h"

class DeviceNotifications;

class QtWindowKeeper final : public WindowKeeper {
public:
    explicit QtWindowKeeper(DeviceNotifications& notifications) : notifications_(notifications) {}
    void serveWindowSystem() override;

private:
    DeviceNotifications& notifications_;
};
