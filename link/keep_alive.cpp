#include "link/keep_alive.h"

namespace {

WindowKeeper* currentKeeper = nullptr;
bool serving = false;

}  // namespace

void useWindowKeeper(WindowKeeper* keeper) { currentKeeper = keeper; }

void keepWindowAlive() {
    // A wait inside a wait (a reply awaited from a notification handler) serves nothing more.
    if (currentKeeper == nullptr || serving) return;
    serving = true;
    currentKeeper->serveWindowSystem();
    serving = false;
}

bool servingWindowFromWait() { return serving; }
