// A libudev monitor of hidraw nodes, without any event loop: the window's monitor serves it
// from Qt's loop, the terminal program from its own poll().
#pragma once

#include "ui/device_event.h"

struct udev;
struct udev_monitor;

// Which netlink source to listen to: the udev daemon's events come after its rules have set
// the node's permissions; without a daemon only the kernel's own events arrive.
const char* udevEventSource(bool udevDaemonRunning);
bool udevDaemonRunning();

// Makes a monitor of hidraw nodes on one netlink source ("udev" or "kernel"), or null.
udev_monitor* openUdevMonitor(udev* context, const char* source);

// How a monitor is chosen: whether a daemon runs, and making one on a source; tests replace them.
struct UdevMonitorSystem {
    bool (*daemonRunning)() = udevDaemonRunning;
    udev_monitor* (*open)(udev* context, const char* source) = openUdevMonitor;
};

// The daemon's monitor when one runs; the kernel's when none does or the daemon's cannot be
// made. Null when neither can be made.
udev_monitor* openHidrawMonitor(udev* context, const UdevMonitorSystem& system);

// Takes the next arrival or removal waiting on the monitor (whose socket does not block),
// passing over other actions and nodes without a path. False when none is left.
bool takeDeviceEvent(udev_monitor* monitor, DeviceEvent& event);
