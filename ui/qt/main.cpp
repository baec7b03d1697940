// The updater on Linux: the main dialog over the hidraw transport, following hidraw nodes
// through udev.
#include <QApplication>

#include "link/hid_transport.h"
#include "link/hidraw/hidraw_transport.h"
#include "ui/connection_state.h"
#include "ui/qt/qt_window_port.h"
#include "ui/qt/udev_monitor.h"
#include "ui/qt/updater_app.h"

namespace {

class UdevNotifications final : public DeviceNotifications {
public:
    bool start() override { return monitor_.start(); }
    void stop() override { monitor_.stop(); }
    void hold(bool held) override { monitor_.hold(held); }

private:
    UdevMonitor monitor_{[](std::uint32_t eventCode, const void* header) { handleDeviceChange(eventCode, header); }};
};

}  // namespace

int main(int argc, char** argv) {
    // The program takes no arguments; Qt's own are left to Qt.
    QApplication application(argc, argv);
    HidrawTransport transport;
    useHidTransport(&transport);
    UdevNotifications notifications;
    const int exitCode = runUpdaterDialog(notifications);
    useHidTransport(nullptr);
    return exitCode;
}
