/*
 * Watches udev's netlink for hidraw devices and passes each event whose action maps to an event
 * code, with the device's node path, to the handler as a broadcast. start opens a context and a
 * monitor and ties the monitor's socket to a Qt notifier, hold pauses that notifier, and stop
 * releases all three.
 */
#include "ui/qt/udev_monitor.h"

#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "ui/qt/device_event.h"

const char* udevEventSource(bool daemonRunning) { return daemonRunning ? "udev" : "kernel"; }

// The daemon's control socket being present is taken as the daemon running.
bool udevDaemonRunning() { return access("/run/udev/control", F_OK) == 0; }

UdevMonitor::UdevMonitor(Handler handler, QObject* parent, UdevMonitorSystem system)
    : QObject(parent), handler_(std::move(handler)), system_(system) {}

UdevMonitor::~UdevMonitor() { stop(); }

udev_monitor* openUdevMonitor(udev* context, const char* source) {
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, source);
    if (monitor == nullptr) return nullptr;
    // Only hidraw devices pass the filter; if the filter or receiving cannot be set up the monitor
    // is released and null is returned, so start can try the kernel source.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        return nullptr;
    }
    return monitor;
}

bool UdevMonitor::start() {
    // Calling stop first lets start be called again without leaking the earlier context, monitor
    // or notifier.
    stop();
    udev_ = udev_new();
    if (udev_ == nullptr) return false;
    // The daemon's events when it runs; the kernel's when it does not, or when the daemon's
    // monitor cannot be made.
    const bool daemonRunning = system_.daemonRunning();
    monitor_ = system_.open(udev_, udevEventSource(daemonRunning));
    if (monitor_ == nullptr && daemonRunning) monitor_ = system_.open(udev_, udevEventSource(false));
    if (monitor_ == nullptr) {
        udev_unref(udev_);
        udev_ = nullptr;
        return false;
    }
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

void UdevMonitor::hold(bool held) {
    // A disabled notifier leaves events in the socket, to be read once it is enabled again.
    if (notifier_ != nullptr) notifier_->setEnabled(!held);
}

void UdevMonitor::stop() {
    delete notifier_;
    notifier_ = nullptr;
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_ != nullptr) udev_unref(udev_);
    udev_ = nullptr;
}

void UdevMonitor::readEvents() {
    // The monitor's socket is non-blocking: drain what is there.
    while (monitor_ != nullptr) {
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (device == nullptr) return;
        const auto eventCode = deviceEventCodeForAction(udev_device_get_action(device));
        const std::u16string path = devicePathFromNode(udev_device_get_devnode(device));
        udev_device_unref(device);
        // Events with an unmapped action or no device node are dropped; the device is already
        // released before the handler runs.
        if (eventCode && !path.empty()) {
            const auto broadcast = makeDeviceBroadcast(path);
            handler_(*eventCode, broadcast.data());
        }
    }
}
