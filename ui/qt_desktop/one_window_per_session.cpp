#include "ui/qt_desktop/one_window_per_session.h"

#include <QDBusMessage>
#include <cstdio>

namespace {

// The running window answers from its event loop, which the update's pauses serve as well; a
// start that waits longer than this has no window to show for it and runs on its own.
constexpr int activateTimeoutMs = 5000;

}  // namespace

QString objectPathOfBusName(const QString& busName) {
    QString path = QLatin1Char('/') + busName;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

OneWindowPerSession::OneWindowPerSession(QString busName, ApplicationObject::ActivationHandler onActivate)
    : busName_(std::move(busName)),
      objectPath_(objectPathOfBusName(busName_)),
      object_(std::make_unique<ApplicationObject>(std::move(onActivate))) {}

OneWindowPerSession::~OneWindowPerSession() {
    if (owner_ == nullptr) return;
    owner_->unregisterService(busName_);
    owner_->unregisterObject(objectPath_);
}

SessionStart OneWindowPerSession::start(const ActivationTokens& tokens, QDBusConnection bus) {
    if (!bus.isConnected()) return SessionStart::alone;
    // The object before the name: a later start may call as soon as the name is owned.
    if (bus.registerVirtualObject(objectPath_, object_.get())) {
        if (bus.registerService(busName_)) {
            owner_ = std::make_unique<QDBusConnection>(bus);
            return SessionStart::first;
        }
        bus.unregisterObject(objectPath_);
    }
    QDBusMessage activate = QDBusMessage::createMethodCall(busName_, objectPath_, QLatin1String(applicationInterface),
                                                           QStringLiteral("Activate"));
    activate << platformDataOf(tokens);
    // Served meanwhile: a window of this very process may be the one that answers.
    const QDBusMessage reply = bus.call(activate, QDBus::BlockWithGui, activateTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return SessionStart::forwarded;
    std::fprintf(stderr, "The window already open did not answer (%s); this one opens on its own.\n",
                 qPrintable(reply.errorMessage()));
    return SessionStart::alone;
}
