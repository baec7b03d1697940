// The object that a later start of the program calls on the session bus:
// org.freedesktop.Application, as desktop entries name it. Activate (and Open, as the program
// opens no files) brings the running window forward; the launcher's tokens come in the
// platform data. ActivateAction is refused: the desktop entry has no actions.
#pragma once

#include <QDBusVirtualObject>
#include <functional>

#include "ui/qt_desktop/activation_tokens.h"

class ApplicationObject final : public QDBusVirtualObject {
public:
    using ActivationHandler = std::function<void(const ActivationTokens& tokens)>;
    // The handler runs in this object's thread, after the caller has had its answer.
    explicit ApplicationObject(ActivationHandler onActivate);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    ActivationHandler onActivate_;
};

inline constexpr char applicationInterface[] = "org.freedesktop.Application";
