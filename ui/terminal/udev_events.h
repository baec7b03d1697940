// The hidraw nodes' arrivals and removals from libudev, for the program's own poll().
#pragma once

#include <memory>

#include "ui/terminal/device_events.h"

struct udev;
struct udev_monitor;

class UdevEvents final : public DeviceEvents {
public:
    // The monitor, or null when none can be made here.
    static std::unique_ptr<UdevEvents> open();
    ~UdevEvents() override;

    int descriptor() override;
    void take(std::vector<DeviceEvent>& events) override;

private:
    UdevEvents(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}

    udev* udev_;
    udev_monitor* monitor_;
};
