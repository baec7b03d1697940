// While an update writes the ESC's flash, the machine must not suspend, shut down or end the
// user's session: an ESC cut off half-way is left without firmware. The front end holds off
// what its platform offers through this port; without one, nothing is held.
#pragma once

class SessionHold {
public:
    virtual ~SessionHold() = default;
    // Holds off sleep, shutdown and logout, naming `reason` where the platform shows one.
    // Never keeps the update waiting for long; where nothing can be held, the update runs all
    // the same.
    virtual void hold(const char16_t* reason) = 0;
    // Ends what hold() took; nothing when nothing is held.
    virtual void release() = 0;
};

// The hold in use; none until a front end installs one.
void useSessionHold(SessionHold* hold);
// From the confirmation on: holds the session with the reason in the user's language.
void holdSessionForUpdate();
// When the update's last command has been sent, before its outcome is shown.
void releaseSessionHold();
// Whether an update holds the session now.
bool sessionHeldForUpdate();
