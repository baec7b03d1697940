// A whole update through the Qt window with real pauses. Run it on a display (or with
// QT_QPA_PLATFORM=offscreen) and read the figures; it asserts nothing about them.
#include <QApplication>

#include "bench/update_timing.h"
#include "link/keep_alive.h"
#include "ui/qt/main_dialog_window.h"
#include "ui/qt/qt_window_keeper.h"
#include "ui/qt/qt_window_port.h"

namespace {

class NoNotifications final : public DeviceNotifications {
public:
    bool start() override { return true; }
    void stop() override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    NoNotifications notifications;
    MainDialogWindow dialog;
    QtWindowPort port(dialog, notifications);
    QtWindowKeeper keeper(notifications);
    useWindowKeeper(&keeper);
    dialog.centreOnScreen();
    dialog.show();
    QApplication::processEvents();

    const UpdateTiming timing = measureWholeUpdate(port);
    useWindowKeeper(nullptr);
    const int status = printUpdateTiming(timing, QApplication::platformName().toUtf8().constData());
    // As many sleeps as the update has pauses between a reply and a request.
    const int sleeps = 497;
    printSleepLateness(measureSleepLateness(sleeps, 20), sleeps);
    return status;
}
