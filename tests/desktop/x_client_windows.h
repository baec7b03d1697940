// What the probe does on the X display: follows the windows that clients create and the titles
// they give them, reads the server's clock, sends _NET_WM_PING and recognises the
// answers. A client answers by sending the message to the root window with an event mask (Qt
// 6.4: StructureNotify | SubstructureRedirect; other toolkits use SubstructureNotify); X
// hands a sent event to every client that selected any of its mask bits there, so selecting
// both notify masks sees every answer and leaves the redirect to the window manager.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct XProbeDisplay {
    Display* display = nullptr;
    Window root = 0;
    Window own = 0;  // the probe's own unmapped window, for reading the server's clock
    Atom wmProtocols = 0;
    Atom netWmPing = 0;
    Atom netWmName = 0;
    Atom utf8String = 0;
    Atom clockProperty = 0;
};

// Opens the display named by DISPLAY and selects what the probe listens to. X errors about
// windows that vanished in between are expected and ignored.
bool openProbeDisplay(XProbeDisplay& x);
void closeProbeDisplay(XProbeDisplay& x);

// Every window in the tree below the root: those that existed before the probe started.
std::vector<Window> existingWindows(XProbeDisplay& x);
// Asks for the window's property changes (its title) and its destruction. New top-level
// windows are announced by CreateNotify on the root.
void followWindow(XProbeDisplay& x, Window window);
// The window's title: _NET_WM_NAME, else WM_NAME; empty when it has none or is gone.
std::string windowTitle(XProbeDisplay& x, Window window);
// Whether the event says that a window's title changed.
bool isTitleChange(const XProbeDisplay& x, const XEvent& event);

// The server's current time in milliseconds, as window managers stamp their pings.
std::uint32_t serverTime(XProbeDisplay& x);

void sendPing(XProbeDisplay& x, Window window, std::uint32_t stamp);
// Whether the event is an answer to a ping; if so, the window and stamp it carries.
bool readPingAnswer(const XProbeDisplay& x, const XEvent& event, Window& window, std::uint32_t& stamp);
