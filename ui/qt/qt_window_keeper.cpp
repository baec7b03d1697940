#include "ui/qt/qt_window_keeper.h"

#include <QCoreApplication>

void QtWindowKeeper::serveWindowSystem() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
