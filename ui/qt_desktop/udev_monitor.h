// Hot-plug events of hidraw nodes from libudev, delivered through the Qt event loop.
#pragma once

#include <QObject>
#include <functional>

#include "ui/udev/hidraw_monitor.h"

class QSocketNotifier;

class UdevMonitor : public QObject {
public:
    // Receives each arrival and removal.
    using Handler = std::function<void(const DeviceEvent& event)>;

    explicit UdevMonitor(Handler handler, QObject* parent = nullptr, UdevMonitorSystem system = {});
    ~UdevMonitor() override;

    // False when no monitor could be made.
    bool start();
    void stop();
    // While held, the monitor's socket is not read: events wait in it, in order.
    void hold(bool held);

private:
    void readEvents();

    Handler handler_;
    UdevMonitorSystem system_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};
