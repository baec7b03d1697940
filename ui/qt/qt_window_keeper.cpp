#include "ui/qt/qt_window_keeper.h"

#include <QCoreApplication>

#include "ui/qt/qt_window_port.h"

void QtWindowKeeper::serveWindowSystem() {
    // Not every event dispatcher honours ExcludeSocketNotifiers (GLib's does not): the
    // notifications are held explicitly.
    notifications_.hold(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    notifications_.hold(false);
}
