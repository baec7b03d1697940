/*
 * Holds a libudev context and a hidraw monitor for poll(): open builds both or neither, the
 * destructor releases both, and take drains every event waiting.
 */
#include "ui/terminal/udev_events.h"

#include <libudev.h>

#include "ui/udev/hidraw_monitor.h"

std::unique_ptr<UdevEvents> UdevEvents::open() {
    udev* context = udev_new();
    if (context == nullptr) return nullptr;
    udev_monitor* monitor = openHidrawMonitor(context, UdevMonitorSystem{});
    if (monitor == nullptr) {
        // No UdevEvents owns the context yet, so it is released here.
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevEvents>(new UdevEvents(context, monitor));
}

UdevEvents::~UdevEvents() {
    udev_monitor_unref(monitor_);
    udev_unref(udev_);
}

int UdevEvents::descriptor() { return udev_monitor_get_fd(monitor_); }

void UdevEvents::take(std::vector<DeviceEvent>& events) {
    DeviceEvent event;
    while (takeDeviceEvent(monitor_, event)) events.push_back(std::move(event));
}
