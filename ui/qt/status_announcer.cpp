#include "ui/qt/status_announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QTimer>

namespace {

QAccessibleInterface* notificationInterface(const QString&, QObject* object) {
    if (auto* announcer = dynamic_cast<StatusAnnouncer*>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

// Consulted before the factory of Qt's own widgets only when installed after it, that is
// after the application object exists.
void installNotificationInterface() {
    static const bool installed = [] {
        QAccessible::installFactory(notificationInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace

StatusAnnouncer::StatusAnnouncer(QWidget* dialog) : QWidget(dialog) {
    installNotificationInterface();
    setObjectName(QStringLiteral("statusAnnouncer"));
    setFocusPolicy(Qt::NoFocus);
    hide();
    // An interface made while the base class was still being built has a plain widget's role;
    // dropping it lets the next query build the notification.
    if (QAccessible::isActive()) {
        QAccessibleInterface* early = QAccessible::queryAccessibleInterface(this);
        if (early != nullptr && early->role() != QAccessible::Notification)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
    dialog->installEventFilter(this);
}

void StatusAnnouncer::announce(const QString& text) {
    if (!dialogActivated_) {
        waiting_ = text;
        hasWaiting_ = true;
        return;
    }
    // A newer status makes one still waiting for its turn stale.
    hasWaiting_ = false;
    present(text);
}

bool StatusAnnouncer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !dialogActivated_) {
        dialogActivated_ = true;
        // After the focus that the activation brings has been told.
        if (hasWaiting_) {
            QTimer::singleShot(0, this, [this] {
                if (!hasWaiting_) return;
                hasWaiting_ = false;
                present(waiting_);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatusAnnouncer::present(const QString& text) {
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
