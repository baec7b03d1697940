// One window of the program per user session. The first start owns the program's name on the
// session bus (the desktop entry's id) and serves org.freedesktop.Application under it; a later
// start finds the name taken, asks the running window to come forward, passing on its
// launcher's tokens, and ends before it touches any device. Without a session bus every start
// runs on its own.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "ui/qt_desktop/activation_tokens.h"
#include "ui/qt_desktop/application_object.h"

// The desktop entry's id.
inline constexpr char programBusName[] = "de.zelmarin.miralo60updater";

enum class SessionStart {
    first,      // this start owns the name and shows the window
    forwarded,  // a window of the program runs in this session and has been asked forward
    alone,      // no session bus, or the name's owner did not answer: this start runs on its own
};

class OneWindowPerSession {
public:
    // `onActivate` is what a later start's request does here: bring the window forward.
    OneWindowPerSession(QString busName, ApplicationObject::ActivationHandler onActivate);
    ~OneWindowPerSession();
    OneWindowPerSession(const OneWindowPerSession&) = delete;
    OneWindowPerSession& operator=(const OneWindowPerSession&) = delete;

    // On the user's session bus unless another connection is given (tests).
    SessionStart start(const ActivationTokens& tokens, QDBusConnection bus = QDBusConnection::sessionBus());

private:
    QString busName_;
    QString objectPath_;
    std::unique_ptr<ApplicationObject> object_;
    std::unique_ptr<QDBusConnection> owner_;  // the connection that owns the name, once it does
};

// The object path that goes with a bus name: "/de/zelmarin/miralo60updater" for
// "de.zelmarin.miralo60updater".
QString objectPathOfBusName(const QString& busName);
