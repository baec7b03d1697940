// Hot-plug events of hidraw nodes from libudev, delivered through the Qt event loop.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Which netlink source to listen to: the udev daemon's events come after its rules have set
// the node's permissions; without a daemon only the kernel's own events arrive.
const char* udevEventSource(bool udevDaemonRunning);
bool udevDaemonRunning();

// Makes a monitor of hidraw nodes on one netlink source ("udev" or "kernel"), or null.
udev_monitor* openUdevMonitor(udev* context, const char* source);

// How the monitor finds out whether a daemon runs and makes its monitors; tests replace them.
struct UdevMonitorSystem {
    bool (*daemonRunning)() = udevDaemonRunning;
    udev_monitor* (*open)(udev* context, const char* source) = openUdevMonitor;
};

class UdevMonitor : public QObject {
public:
    // Receives the event code (arrival or removal-complete) and the interface header.
    using Handler = std::function<void(std::uint32_t eventCode, const void* header)>;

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
