#include "ui/qt_desktop/logind_session_hold.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace {

// logind answers at once; one that does not within this time holds nothing for us.
constexpr int inhibitTimeoutMs = 1000;

}  // namespace

LogindSessionHold::LogindSessionHold(QString who) : who_(std::move(who)) {}

LogindSessionHold::~LogindSessionHold() { release(); }

void LogindSessionHold::useBus(const QDBusConnection& bus) {
    bus_ = bus;
    busGiven_ = true;
}

void LogindSessionHold::hold(const char16_t* reason) {
    release();
    if (!busGiven_) useBus(QDBusConnection::systemBus());
    if (!bus_.isConnected()) return;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    inhibit << QString::fromLatin1(inhibitWhat) << who_ << QString::fromUtf16(reason)
            << QString::fromLatin1(inhibitMode);
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(inhibit, inhibitTimeoutMs), &answers_);
    pending_ = answer;
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, &answers_, [this](QDBusPendingCallWatcher* done) {
        take(done);
        // The answer keeps a copy of the descriptor for as long as it lives. Not deleteLater():
        // the update's waits and the boxes after it are loops of their own, which leave a
        // deferred deletion waiting; a timer fires in any of them.
        QTimer::singleShot(0, &answers_, [done] { delete done; });
    });
}

void LogindSessionHold::take(QDBusPendingCallWatcher* answer) {
    // An answer to a request that release() gave up: its descriptor is dropped with it.
    if (answer != pending_) return;
    pending_ = nullptr;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
    if (reply.isValid() && reply.value().isValid()) lock_ = reply.value();
}

void LogindSessionHold::release() {
    pending_ = nullptr;
    // The last copy of the descriptor in this process closes it, and logind ends the inhibitor.
    lock_ = QDBusUnixFileDescriptor();
}
