/*
 * Keeps the installed SessionHold and whether an update holds the session, as process-wide state
 * shared by the three calls.
 */
#include "update/session_hold.h"

#include "resources/catalogue.h"

namespace {

SessionHold* currentHold = nullptr;
bool held = false;

}  // namespace

void useSessionHold(SessionHold* hold) {
    // Changing the port lets go any hold the old one took before it is replaced.
    if (held && currentHold != nullptr) currentHold->release();
    held = false;
    currentHold = hold;
}

void holdSessionForUpdate() {
    // A second call while held takes nothing more.
    if (held) return;
    // Set even with no port, so sessionHeldForUpdate still reports the update.
    held = true;
    if (currentHold == nullptr) return;
    char16_t reason[messageBufferSize];
    loadMessage(msg::updateHoldsSession, reason, messageBufferSize);
    currentHold->hold(reason);
}

void releaseSessionHold() {
    if (!held) return;
    held = false;
    if (currentHold != nullptr) currentHold->release();
}

bool sessionHeldForUpdate() { return held; }
