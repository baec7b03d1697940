// What a launcher hands a program so that the window it shows may take the focus: the X11
// startup notification id (DESKTOP_STARTUP_ID) and the Wayland activation token
// (XDG_ACTIVATION_TOKEN). A later start passes its own on to the running window, in the
// platform data of org.freedesktop.Application.Activate.
#pragma once

#include <QString>
#include <QVariantMap>

struct ActivationTokens {
    QString desktopStartupId;
    QString activationToken;
};

// Read before the QApplication exists: Qt takes both out of the environment for its first window.
ActivationTokens activationTokensFromEnvironment();
// The platform data keys of the desktop entry conventions; empty tokens are left out.
QVariantMap platformDataOf(const ActivationTokens& tokens);
ActivationTokens activationTokensOf(const QVariantMap& platformData);
// The X server time of the user action a startup id was made for ("..._TIME<n>"); 0 when it
// names none.
quint32 startupIdTime(const QString& desktopStartupId);
