/*
 * Serves the org.freedesktop.Application interface as a virtual D-Bus object. handleMessage
 * accepts method calls addressed to that interface or to no interface, and matches each method by
 * name and exact signature. For Activate and Open it answers the caller at once, then queues the
 * activation handler with the tokens read from the platform data. ActivateAction gets an error
 * reply; any other message is left unhandled.
 */
#include "ui/qt_desktop/application_object.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMetaObject>

namespace {

// A map argument reaches a virtual object still marshalled.
QVariantMap mapArgument(const QVariant& argument) {
    // A map can arrive still marshalled in a QDBusArgument, which qdbus_cast decodes; a map held
    // directly is taken with toMap.
    if (argument.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
    return argument.toMap();
}

}  // namespace

ApplicationObject::ApplicationObject(ActivationHandler onActivate) : onActivate_(std::move(onActivate)) {}

QString ApplicationObject::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Application\">"
        "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
        "<method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
        "<method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
        "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
        "</interface>");
}

bool ApplicationObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // A call that names no interface is taken as well, since it can only mean this object's
    // methods.
    if (message.interface() != QLatin1String(applicationInterface) && !message.interface().isEmpty()) return false;
    const QList<QVariant> arguments = message.arguments();
    QVariantMap platformData;
    // The exact signature check makes the argument indices safe: platform data is argument 0 for
    // Activate and argument 1 for Open, after the URI list, which is ignored.
    if (message.member() == QLatin1String("Activate") && message.signature() == QLatin1String("a{sv}")) {
        platformData = mapArgument(arguments.at(0));
    } else if (message.member() == QLatin1String("Open") && message.signature() == QLatin1String("asa{sv}")) {
        platformData = mapArgument(arguments.at(1));
    } else if (message.member() == QLatin1String("ActivateAction") &&
               message.signature() == QLatin1String("sava{sv}")) {
        connection.send(message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("The program has no action named ") + arguments.at(0).toString()));
        return true;
    } else {
        // Other members, or known ones with another signature, are left unhandled by this object.
        return false;
    }
    // The reply goes out before the handler runs, so the calling start is not kept waiting while
    // the window is brought forward.
    connection.send(message.createReply());
    const ActivationTokens tokens = activationTokensOf(platformData);
    // Queued, so the handler runs from the event loop after handleMessage has returned.
    QMetaObject::invokeMethod(
        this, [this, tokens] { onActivate_(tokens); }, Qt::QueuedConnection);
    return true;
}
