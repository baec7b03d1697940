// A D-Bus daemon of the test's own on a path socket, and python3-dbusmock's logind on it when
// asked: the real bus that the program's session code talks to, with nothing of the machine's.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    // A new connection of its own each time, as another program has one.
    QDBusConnection connect(const QString& connectionName);
    // Serves logind's manager on the bus; false when it did not come up within its time.
    bool serveLogind();
    // The inhibitors that logind holds now, "what|who|why|mode" each.
    QStringList inhibitors();
    // How often logind's manager has been called by that method's name so far.
    int logindCalls(const QString& method);

private:
    QDBusMessage callLogind(const QString& interface, const QString& method, const QVariantList& arguments = {});

    QTemporaryDir folder_;
    QProcess daemon_;
    QProcess logind_;
    QString address_;
    QStringList connectionNames_;
};
