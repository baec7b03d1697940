/*
 * Opens libudev monitors filtered to the hidraw subsystem and takes arrivals and removals from
 * them. The source is the udev daemon's when /run/udev/control exists, otherwise the kernel's.
 */
#include "ui/udev/hidraw_monitor.h"

#include <libudev.h>
#include <unistd.h>

const char* udevEventSource(bool daemonRunning) { return daemonRunning ? "udev" : "kernel"; }

bool udevDaemonRunning() { return access("/run/udev/control", F_OK) == 0; }

udev_monitor* openUdevMonitor(udev* context, const char* source) {
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, source);
    if (monitor == nullptr) return nullptr;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        // A failed filter or enable releases the monitor, so null is the only failure result.
        udev_monitor_unref(monitor);
        return nullptr;
    }
    return monitor;
}

udev_monitor* openHidrawMonitor(udev* context, const UdevMonitorSystem& system) {
    const bool daemonRunning = system.daemonRunning();
    udev_monitor* monitor = system.open(context, udevEventSource(daemonRunning));
    // The kernel's source is tried a second time only when the daemon's came first; a failure of
    // the kernel's source alone is not repeated.
    if (monitor == nullptr && daemonRunning) monitor = system.open(context, udevEventSource(false));
    return monitor;
}

bool takeDeviceEvent(udev_monitor* monitor, DeviceEvent& event) {
    while (monitor != nullptr) {
        udev_device* device = udev_monitor_receive_device(monitor);
        if (device == nullptr) return false;
        const auto change = deviceChangeForAction(udev_device_get_action(device));
        std::u16string path = devicePathFromNode(udev_device_get_devnode(device));
        // The device is released before the result is checked. An unmapped action or an empty path
        // loops on to the next event.
        udev_device_unref(device);
        if (change && !path.empty()) {
            event = {*change, std::move(path)};
            return true;
        }
    }
    return false;
}
