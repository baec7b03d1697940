#include "ui/qt/qt_window_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "link/keep_alive.h"
#include "resources/catalogue.h"
#include "ui/dialog/connection_state.h"
#include "ui/qt/main_dialog_window.h"
#include "ui/qt/outer_geometry_holder.h"
#include "ui/qt/user_input_blocker.h"

WindowRef windowRefOf(const QWidget* widget) { return reinterpret_cast<WindowRef>(widget); }

QWidget* widgetOf(WindowRef window) { return reinterpret_cast<QWidget*>(window); }

void nameBoxButtons(QMessageBox& box, Language language) {
    // The platform's own words on the buttons, in the language of the texts: Qt's translations
    // are not always installed.
    const bool german = language == Language::German;
    const struct {
        QMessageBox::StandardButton button;
        const char* english;
        const char* german;
    } names[] = {{QMessageBox::Ok, "OK", "OK"},
                 {QMessageBox::Cancel, "Cancel", "Abbrechen"},
                 {QMessageBox::Yes, "Yes", "Ja"},
                 {QMessageBox::No, "No", "Nein"}};
    for (const auto& name : names) {
        if (QAbstractButton* button = box.button(name.button)) {
            button->setText(QString::fromUtf8(german ? name.german : name.english));
        }
    }
}

QString boxIconName(BoxIcon icon, Language language) {
    const bool german = language == Language::German;
    switch (icon) {
        case BoxIcon::Warning:
            return QString::fromUtf8(german ? "Warnung" : "Warning");
        case BoxIcon::Error:
            return QString::fromUtf8(german ? "Fehler" : "Error");
        case BoxIcon::Information:
            return QStringLiteral("Information");
    }
    return {};
}

void nameBoxIcon(QMessageBox& box, BoxIcon icon, Language language) {
    // The icon is the box's one label that shows a picture.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) label->setAccessibleName(boxIconName(icon, language));
    }
}

QtWindowPort::QtWindowPort(MainDialogWindow& dialog, DeviceNotifications& notifications)
    : dialog_(dialog), notifications_(notifications), claimRetry_(new QTimer(&dialog)) {
    QObject::connect(claimRetry_, &QTimer::timeout, [] { retryHeldUnit(); });
}

void QtWindowPort::setControlText(int controlId, const char16_t* text) {
    dialog_.setControlText(controlId, text == nullptr ? std::u16string() : std::u16string(text));
}

int QtWindowPort::controlTextLength(int controlId) { return static_cast<int>(dialog_.controlText(controlId).size()); }

int QtWindowPort::getControlText(int controlId, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    const std::u16string& text = dialog_.controlText(controlId);
    const int copied = std::min(static_cast<int>(text.size()), capacity - 1);
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = 0;
    return copied;
}

void QtWindowPort::enableControl(int controlId, bool enabled) {
    if (QWidget* widget = dialog_.control(controlId)) widget->setEnabled(enabled);
}

void QtWindowPort::setDialogTitle(const char16_t* title) {
    dialog_.setWindowTitle(title == nullptr ? QString() : QString::fromUtf16(title));
}

void QtWindowPort::announceControlText(int controlId) { dialog_.announce(dialog_.controlText(controlId)); }

BoxAnswer QtWindowPort::messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon icon) {
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    if (icon == BoxIcon::Warning) boxIcon = QMessageBox::Warning;
    if (icon == BoxIcon::Error) boxIcon = QMessageBox::Critical;
    QMessageBox::StandardButtons choices = QMessageBox::Ok;
    if (buttons == BoxButtons::OkCancel) choices = QMessageBox::Ok | QMessageBox::Cancel;
    if (buttons == BoxButtons::YesNo) choices = QMessageBox::Yes | QMessageBox::No;

    QMessageBox box(boxIcon, caption == nullptr ? QString() : displayText(caption),
                    text == nullptr ? QString() : displayText(text), choices, &dialog_);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    nameBoxButtons(box, currentLanguage());
    nameBoxIcon(box, icon, currentLanguage());
    const int answer = box.exec();
    switch (answer) {
        case QMessageBox::Ok:
            return BoxAnswer::Ok;
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        default:
            // Escape or the box's close command: the box's cancelling answer.
            return buttons == BoxButtons::YesNo      ? BoxAnswer::No
                   : buttons == BoxButtons::OkCancel ? BoxAnswer::Cancel
                                                     : BoxAnswer::Ok;
    }
}

WindowRef QtWindowPort::mainDialog() { return windowRefOf(&dialog_); }

ScreenRect QtWindowPort::windowRect(WindowRef window) {
    const QWidget* widget = widgetOf(window);
    if (widget == nullptr) return {0, 0, 0, 0};
    const QRect frame = widget->frameGeometry();
    return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

WindowRef QtWindowPort::foregroundWindow() { return windowRefOf(QApplication::activeWindow()); }

void QtWindowPort::raiseWindow(WindowRef window) {
    if (QWidget* widget = widgetOf(window)) widget->raise();
}

void QtWindowPort::showWindow(WindowRef window) {
    if (QWidget* widget = widgetOf(window)) widget->show();
}

WindowRef QtWindowPort::createProgressWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                             std::int32_t height) {
    // A dialog window of the main dialog: transient for it, so the desktop keeps it above the
    // dialog and gives it no taskbar entry of its own. A title and nothing else: no close,
    // minimise or maximise command (window managers that honour the Motif hints show none).
    auto* window = new QWidget(&dialog_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setObjectName(QLatin1String(progressWindowName));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(title == nullptr ? QString() : QString::fromUtf16(title));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(window);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    // Screen readers say the window's purpose with the value: "<title> 50 %".
    bar->setAccessibleName(window->windowTitle());
    // The bar is the whole window, as the progress window is a bare progress control.
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(bar);

    // Until the window manager has framed the new window, the dialog's frame is the best guess
    // for its own; the holder fits the window again once its own frame is known.
    auto* holder = new OuterGeometryHolder(*window, QRect(x, y, width, height));
    holder->fit(frameMarginsOf(dialog_));
    window->show();
    // Let the window appear now, served as the update's waits serve it: no input, no device
    // notifications.
    keepWindowAlive();
    return windowRefOf(window);
}

void QtWindowPort::setProgressPosition(WindowRef progress, int percent) {
    QWidget* window = widgetOf(progress);
    if (window == nullptr) return;
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    if (bar == nullptr) return;
    bar->setValue(std::clamp(percent, 0, 100));
    // Painted and flushed at once: the update does not return to the event loop.
    bar->repaint();
}

void QtWindowPort::destroyWindow(WindowRef window) {
    QWidget* widget = widgetOf(window);
    if (widget == nullptr || widget == &dialog_) return;
    widget->hide();
    delete widget;
}

bool QtWindowPort::registerDeviceNotifications() { return notifications_.start(); }

void QtWindowPort::unregisterDeviceNotifications() { notifications_.stop(); }

void QtWindowPort::startClaimRetry(std::uint32_t intervalMs) { claimRetry_->start(static_cast<int>(intervalMs)); }

void QtWindowPort::stopClaimRetry() { claimRetry_->stop(); }

void QtWindowPort::endDialog(int result) {
    ended_ = true;
    result_ = result;
    dialog_.done(result);
}
