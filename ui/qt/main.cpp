// The updater on Linux: the main dialog over the hidraw transport, following hidraw nodes
// through udev; one window per user session, the session held while the update writes, and
// every confirmed update kept in the history.
#include <QApplication>

#include "link/hid_transport.h"
#include "link/hidraw/hidraw_transport.h"
#include "ui/dialog/connection_state.h"
#include "ui/qt/qt_window_port.h"
#include "ui/qt/updater_app.h"
#include "ui/qt/window_forward.h"
#include "ui/qt_desktop/activation_tokens.h"
#include "ui/qt_desktop/logind_session_hold.h"
#include "ui/qt_desktop/one_window_per_session.h"
#include "ui/qt_desktop/udev_monitor.h"
#include "update/history/file_update_history.h"
#include "update/session_hold.h"
#include "update/update_history.h"

namespace {

class UdevNotifications final : public DeviceNotifications {
public:
    bool start() override { return monitor_.start(); }
    void stop() override { monitor_.stop(); }
    void hold(bool held) override { monitor_.hold(held); }

private:
    UdevMonitor monitor_{[](const DeviceEvent& event) { handleDeviceChange(event); }};
};

}  // namespace

int main(int argc, char** argv) {
    const ActivationTokens tokens = activationTokensFromEnvironment();
    // The program takes no arguments; Qt's own are left to Qt.
    QApplication application(argc, argv);
    // A window of the program already open in this session comes forward instead, and this
    // start ends before it opens any device.
    OneWindowPerSession session(QLatin1String(programBusName), bringProgramWindowForward);
    if (session.start(tokens) == SessionStart::forwarded) return 0;

    LogindSessionHold sessionHold(QStringLiteral("miralo60-updater"));
    useSessionHold(&sessionHold);
    FileUpdateHistory history("miralo60-updater");
    useUpdateHistory(&history);
    HidrawTransport transport;
    useHidTransport(&transport);
    UdevNotifications notifications;
    const int exitCode = runUpdaterDialog(notifications);
    useHidTransport(nullptr);
    useUpdateHistory(nullptr);
    useSessionHold(nullptr);
    return exitCode;
}
