/*
 * Watches hidraw hot-plug events. start creates a libudev context and a monitor through
 * openHidrawMonitor with the replaceable system functions, and a socket notifier calls readEvents
 * whenever the monitor's descriptor is readable. stop tears the three down and runs at the
 * beginning of start and in the destructor, so start may be called again.
 */
#include "ui/qt_desktop/udev_monitor.h"

#include <libudev.h>

#include <QSocketNotifier>

UdevMonitor::UdevMonitor(Handler handler, QObject* parent, UdevMonitorSystem system)
    : QObject(parent), handler_(std::move(handler)), system_(system) {}

UdevMonitor::~UdevMonitor() { stop(); }

bool UdevMonitor::start() {
    stop();
    udev_ = udev_new();
    if (udev_ == nullptr) return false;
    monitor_ = openHidrawMonitor(udev_, system_);
    // On failure the context is released as well, leaving every member null, as after stop.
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
    if (notifier_ != nullptr) notifier_->setEnabled(!held);
}

void UdevMonitor::stop() {
    // The notifier is deleted first, so it cannot fire on a descriptor whose monitor has already
    // been released.
    delete notifier_;
    notifier_ = nullptr;
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_ != nullptr) udev_unref(udev_);
    udev_ = nullptr;
}

void UdevMonitor::readEvents() {
    // The monitor's socket is non-blocking: drain what is there.
    DeviceEvent event;
    while (takeDeviceEvent(monitor_, event)) handler_(event);
}
