/*
 * Drives the demo window from a 150 ms timer and pictures each state once. attach starts the
 * timer. Each tick answers a visible message box, presses Update once it is enabled, and after the
 * update takes the last picture and closes the dialog. onUpdatePause, called from the demo clock,
 * pictures the progress window. taken_ limits each state name to one picture.
 */
#include "demo/demo_screenshots.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "ui/dialog/control_ids.h"
#include "ui/dialog/main_dialog.h"
#include "ui/qt/main_dialog_window.h"
#include "ui/qt/user_input_blocker.h"

namespace {

constexpr int tickMs = 150;
constexpr int shotMargin = 12;

QWidget* progressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(progressWindowName) && widget->isVisible()) return widget;
    }
    return nullptr;
}

}  // namespace

DemoScreenshots::DemoScreenshots(QString directory, QString prefix)
    : directory_(std::move(directory)), prefix_(std::move(prefix)) {}

void DemoScreenshots::attach(MainDialogWindow& dialog) {
    dialog_ = &dialog;
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start(tickMs);
}

void DemoScreenshots::shoot(const QString& state) {
    // insert fails for a name already in taken_, so repeated calls such as the progress pauses
    // save nothing more.
    if (!taken_.insert(state).second) return;
    // Lets pending paints reach the screen before the grab, without handling clicks or socket
    // notifiers such as the demo's signal pipe in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // The part of the screen that the program's windows cover, with a small margin.
    QRect area;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) area |= widget->frameGeometry();
    }
    // For example, a 400×300 frame at 100,100 grows to 424×324 at 88,88 and is then cut to the
    // screen.
    area = area.adjusted(-shotMargin, -shotMargin, shotMargin, shotMargin) & screen->geometry();
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(directory_ + QLatin1Char('/') + prefix_ + QLatin1Char('-') + state + QStringLiteral(".png"));
}

void DemoScreenshots::onUpdatePause() {
    QWidget* window = progressWindow();
    if (window == nullptr) return;
    auto* bar = window->findChild<QProgressBar*>();
    // Only the first pause with the bar at 40 or more gives a picture; shoot drops the rest.
    if (bar != nullptr && bar->value() >= 40) shoot(QStringLiteral("progress"));
}

void DemoScreenshots::tick() {
    if (dialog_ == nullptr || !dialog_->isVisible()) return;
    ++ticksShown_;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        // Give the box a moment on screen before picturing and answering it.
        if (++ticksSinceBox_ < 3) return;
        ticksSinceBox_ = 0;
        ++boxesSeen_;
        const bool failure = box->icon() == QMessageBox::Critical;
        shoot(failure ? QStringLiteral("failure")
                      : (boxesSeen_ == 1 ? QStringLiteral("confirm") : QStringLiteral("box")));
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        (yes != nullptr ? yes : ok)->click();
        return;
    }
    QWidget* update = dialog_->control(control::updateButton);
    if (!updatePressed_) {
        if (update->isEnabled()) {
            shoot(QStringLiteral("ready"));
            updatePressed_ = true;
            // Out of this timer's call, as a click would come.
            QTimer::singleShot(0, this, [this, update] {
                static_cast<QPushButton*>(update)->click();
                updateFinished_ = true;
            });
        } else if (ticksShown_ == 3) {
            shoot(QStringLiteral("no-unit"));
        }
        return;
    }
    if (!updateFinished_) return;
    // After the update: the success hint, or the failure hint once the box is gone.
    shoot(taken_.count(QStringLiteral("failure")) ? QStringLiteral("failure-hint") : QStringLiteral("success"));
    timer_->stop();
    QTimer::singleShot(300, [] { handleDialogCommand(control::closeButton); });
}
