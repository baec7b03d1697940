/*
 * Starts a session-type dbus-daemon on a socket in a temporary folder, reads the address it
 * prints, and hands out named connections to that bus. On request, it runs dbusmock's logind
 * template against this bus. It reads logind's inhibitors and recorded calls over a separate
 * connection. The destructor first disconnects every connection handed out, then stops logind and
 * after it the daemon.
 */
#include "private_bus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

namespace {

// Time limit for starting and for stopping each process.
constexpr int startLimitMs = 15000;

}  // namespace

PrivateBus::PrivateBus() {
    // --nofork keeps the daemon a child that QProcess can stop, and --print-address=1 writes its
    // address to standard output, where it is read below.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--address=unix:path=") + folder_.filePath(QStringLiteral("bus"))});
    // On any failure address_ stays empty, so running() reports false.
    if (!daemon_.waitForStarted(startLimitMs)) return;
    // The daemon prints its address once it listens.
    if (!QTest::qWaitFor([this] { return daemon_.canReadLine(); }, startLimitMs)) return;
    // trimmed() drops the line's newline, which would otherwise become part of the address.
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // Connections go first, while the daemon still runs to see them leave.
    for (const QString& name : connectionNames_) QDBusConnection::disconnectFromBus(name);
    for (QProcess* process : {&logind_, &daemon_}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        // If terminate is ignored, the process is killed and then waited for again until it ends.
        if (!process->waitForFinished(startLimitMs)) process->kill();
        process->waitForFinished(startLimitMs);
    }
}

QDBusConnection PrivateBus::connect(const QString& connectionName) {
    connectionNames_.push_back(connectionName);
    // Qt hands back the existing connection when the name is already connected, so repeated calls
    // with one name share a single connection.
    return QDBusConnection::connectToBus(address_, connectionName);
}

bool PrivateBus::serveLogind() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The logind template goes to the system bus: this one stands in for it.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    logind_.setProcessEnvironment(environment);
    // The mock's error output goes to the test's output, which makes a failing start visible.
    logind_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's own python: a python3 of its own on PATH does not see dbusmock.
    logind_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                       QStringLiteral("--template"), QStringLiteral("logind")});
    QDBusConnection watcher = connect(QStringLiteral("logind-watcher"));
    // True once org.freedesktop.login1 is registered on this bus; false when the limit passes
    // first.
    return QTest::qWaitFor(
        [&watcher] { return watcher.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")); },
        startLimitMs);
}

QDBusMessage PrivateBus::callLogind(const QString& interface, const QString& method, const QVariantList& arguments) {
    // A connection apart from the program's, as a tool that reads logind has.
    QDBusConnection reader = connect(QStringLiteral("logind-reader"));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"), interface, method);
    call.setArguments(arguments);
    // A blocking call; a failure comes back as an error message, not as an exception.
    return reader.call(call);
}

int PrivateBus::logindCalls(const QString& method) {
    const QDBusMessage reply =
        callLogind(QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetMethodCalls"), {method});
    // -1 when logind does not answer, for example before serveLogind, so waits for a count never
    // match by accident.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    const QDBusArgument calls = reply.arguments().at(0).value<QDBusArgument>();
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        calls.beginStructure();
        quint64 time = 0;
        // The timestamp is read only to move past it.
        calls >> time;
        // The arguments of each call (av) are not needed: skipped.
        QVariantList skipped;
        calls >> skipped;
        calls.endStructure();
        ++count;
    }
    calls.endArray();
    return count;
}

QStringList PrivateBus::inhibitors() {
    const QDBusMessage reply =
        callLogind(QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    QStringList found;
    // Gives one entry instead of an empty list, so a wait for no inhibitors cannot pass while
    // logind is not answering.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {QStringLiteral("no answer")};
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint user = 0, process = 0;
        list.beginStructure();
        // Each inhibitor holds four strings followed by a user id and a process id; only the four
        // strings go into the result.
        list >> what >> who >> why >> mode >> user >> process;
        list.endStructure();
        found.push_back(what + QLatin1Char('|') + who + QLatin1Char('|') + why + QLatin1Char('|') + mode);
    }
    list.endArray();
    return found;
}
