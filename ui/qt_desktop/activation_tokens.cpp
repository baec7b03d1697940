/*
 * Converts the launcher's two tokens between the environment, the platform data map of a D-Bus
 * activation, and the X server time carried in a startup id.
 */
#include "ui/qt_desktop/activation_tokens.h"

#include <QVariant>

namespace {

const QString startupIdKey = QStringLiteral("desktop-startup-id");
const QString activationTokenKey = QStringLiteral("activation-token");

}  // namespace

ActivationTokens activationTokensFromEnvironment() {
    return {qEnvironmentVariable("DESKTOP_STARTUP_ID"), qEnvironmentVariable("XDG_ACTIVATION_TOKEN")};
}

QVariantMap platformDataOf(const ActivationTokens& tokens) {
    QVariantMap data;
    // Empty tokens are left out rather than sent as empty strings; activationTokensOf reads an
    // absent key back as empty, so the round trip keeps them.
    if (!tokens.desktopStartupId.isEmpty()) data.insert(startupIdKey, tokens.desktopStartupId);
    if (!tokens.activationToken.isEmpty()) data.insert(activationTokenKey, tokens.activationToken);
    return data;
}

ActivationTokens activationTokensOf(const QVariantMap& platformData) {
    // A value of another type than a string is a caller's mistake: taken as no token.
    const auto text = [&platformData](const QString& key) {
        const QVariant value = platformData.value(key);
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    return {text(startupIdKey), text(activationTokenKey)};
}

// Takes the last "_TIME" and parses the remainder as an unsigned number: "launcher-12_TIME4711"
// gives 4711, while "x_TIME", "x_TIME12a" or an id without the marker gives 0. The 5 is the length
// of "_TIME".
quint32 startupIdTime(const QString& desktopStartupId) {
    const qsizetype at = desktopStartupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0) return 0;
    bool ok = false;
    const quint32 time = desktopStartupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}
