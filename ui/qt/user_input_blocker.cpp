/*
 * An application-wide event filter that swallows input events and close commands aimed at the main
 * dialog or at a window named as the progress window, and lets every other window's events
 * through. It is installed for the blocker's lifetime; discardQueuedInput runs the event loop
 * while the filter is in place, so queued input is delivered to the filter and dropped.
 */
#include "ui/qt/user_input_blocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

bool isUserInputEvent(int eventType) {
    switch (static_cast<QEvent::Type>(eventType)) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

UserInputBlocker::UserInputBlocker(QWidget* dialog) : dialog_(dialog) {
    QCoreApplication::instance()->installEventFilter(this);
}

UserInputBlocker::~UserInputBlocker() { QCoreApplication::instance()->removeEventFilter(this); }

// Only has its effect while this filter is installed: the pending events pass through eventFilter
// and input for the two windows ends there.
void UserInputBlocker::discardQueuedInput() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Returning true stops the event. Events on non-widget objects and events of other types pass. The
// test is made on the target's top-level window, so a button inside the dialog counts as the
// dialog.
bool UserInputBlocker::eventFilter(QObject* watched, QEvent* event) {
    const bool closeCommand = event->type() == QEvent::Close;
    if ((!isUserInputEvent(event->type()) && !closeCommand) || !watched->isWidgetType()) return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window != dialog_ && window->objectName() != QLatin1String(progressWindowName)) return false;
    // The window's close command would end the program halfway through the update; it is
    // refused (not accepted, so the window stays) like the clicks and keys.
    if (closeCommand) event->ignore();
    return true;
}
