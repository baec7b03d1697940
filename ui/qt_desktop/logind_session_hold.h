// The session held through logind while the update writes: an inhibitor of shutdown, sleep and
// idle in "block" mode on the system bus, held for as long as this program keeps the
// descriptor that logind hands back, and ended by closing it.
// The request never keeps the window or the update waiting: it is sent without waiting for the
// answer, and the descriptor is taken when it comes (during the update's first pause, normally).
// Should the update be over by then, the descriptor is closed at once. No system bus, no logind,
// or a refusal: nothing is held, and the update runs all the same.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include "update/session_hold.h"

class QDBusPendingCallWatcher;

class LogindSessionHold final : public SessionHold {
public:
    // `who` names the program in logind's list of inhibitors.
    explicit LogindSessionHold(QString who);
    ~LogindSessionHold() override;

    void hold(const char16_t* reason) override;
    void release() override;

    // Whether logind's descriptor is held now.
    bool holding() const { return lock_.isValid(); }
    // Whether a request is still waiting for logind's answer.
    bool asking() const { return pending_ != nullptr; }

    // The system bus unless another is given (tests); the connection is made at the first hold.
    void useBus(const QDBusConnection& bus);

private:
    void take(QDBusPendingCallWatcher* answer);

    QString who_;
    QObject answers_;  // the context of the answers still to come, for their lifetime
    QDBusPendingCallWatcher* pending_ = nullptr;
    QDBusUnixFileDescriptor lock_;
    QDBusConnection bus_{QString()};
    bool busGiven_ = false;
};

// What is held, and how: logind's own words.
inline constexpr char inhibitWhat[] = "shutdown:sleep:idle";
inline constexpr char inhibitMode[] = "block";
