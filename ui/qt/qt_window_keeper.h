// Serves the Qt event loop from inside the link's waits: painting, exposure, the window
// manager's messages and its liveness pings go through; mouse and keyboard input stay queued
// (and are dropped after the update by the input blocker), and the hot-plug monitor's socket
// is not read, so udev events wait in it until the work in hand has returned.
#pragma once

#include "link/keep_alive.h"

class QtWindowKeeper final : public WindowKeeper {
public:
    void serveWindowSystem() override;
};
