// The thread that waits for the unit is also the window's only thread. Every wait (a fixed
// pause, a reply that has not come yet) hands the thread to the window system now and then,
// so that the program's windows repaint and answer the desktop's liveness checks and the
// window manager. Mouse and keyboard input and device notifications are not acted upon
// there: the window front end that serves the wait keeps them out.
#pragma once

#include <cstdint>

class WindowKeeper {
public:
    virtual ~WindowKeeper() = default;
    // Serves what the window system has queued for the program (painting, liveness checks,
    // window-manager messages) and returns at once; drops or holds back user input.
    virtual void serveWindowSystem() = 0;
};

// The longest a wait goes without serving the window system.
constexpr std::uint32_t keepAliveIntervalMs = 20;

// The keeper in use; none (nothing served) until a window front end installs one.
void useWindowKeeper(WindowKeeper* keeper);
// Called by the waits: serves the window system through the keeper in use.
void keepWindowAlive();
// True while keepWindowAlive is serving. A command or device notification that arrives then
// comes from inside a wait of the link and must be answered without being acted upon.
bool servingWindowFromWait();
