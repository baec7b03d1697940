/*
 * Opens an X connection and uses it to follow client windows and their titles, read the server's
 * clock and exchange _NET_WM_PING messages. Every function reads the XProbeDisplay that
 * openProbeDisplay fills, so that call comes first: it interns the atoms, creates the unmapped 1x1
 * window that serverTime needs, and selects structure events on the root so that new windows and
 * ping answers reach the caller's event loop. serverTime takes only its own PropertyNotify off the
 * queue and leaves other events there for the caller.
 */
#include "tests/desktop/x_client_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

// Installed with XSetErrorHandler, which sets the handler for the whole process, so every X error
// is dropped, not only those about vanished windows.
int ignoreVanishedWindows(Display*, XErrorEvent*) {
    // A window found a moment ago may be gone by the time it is asked about or pinged.
    return 0;
}

// Asks for at most 1024 32-bit units, so text beyond 4096 bytes is cut off. A property whose type
// differs from the one asked for counts as absent, and text is left untouched then.
bool readTextProperty(XProbeDisplay& x, Window window, Atom property, Atom type, std::string& text) {
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.display, window, property, 0, 1024, False, type, &actualType, &format, &items, &after,
                           &data) != Success) {
        return false;
    }
    const bool found = data != nullptr && actualType == type && format == 8;
    if (found) text.assign(reinterpret_cast<const char*>(data), items);
    if (data != nullptr) XFree(data);
    return found;
}

// Depth first: each child is added before its own children. When a window has vanished, XQueryTree
// fails and that window's subtree is skipped.
void collectWindows(XProbeDisplay& x, Window window, std::vector<Window>& found) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x.display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        found.push_back(children[i]);
        collectWindows(x, children[i], found);
    }
    if (children != nullptr) XFree(children);
}

}  // namespace

bool openProbeDisplay(XProbeDisplay& x) {
    x.display = XOpenDisplay(nullptr);
    if (x.display == nullptr) return false;
    XSetErrorHandler(ignoreVanishedWindows);
    x.root = DefaultRootWindow(x.display);
    x.wmProtocols = XInternAtom(x.display, "WM_PROTOCOLS", False);
    x.netWmPing = XInternAtom(x.display, "_NET_WM_PING", False);
    x.netWmName = XInternAtom(x.display, "_NET_WM_NAME", False);
    x.utf8String = XInternAtom(x.display, "UTF8_STRING", False);
    x.clockProperty = XInternAtom(x.display, "_MIRALO_PROBE_CLOCK", False);
    x.own = XCreateSimpleWindow(x.display, x.root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(x.display, x.own, PropertyChangeMask);
    XSelectInput(x.display, x.root, StructureNotifyMask | SubstructureNotifyMask);
    // Makes the root selection take effect on the server before the caller lists existing windows,
    // so a window created after that still reports CreateNotify.
    XSync(x.display, False);
    return true;
}

// Does nothing when the display is null, so it may follow a failed open or run twice.
void closeProbeDisplay(XProbeDisplay& x) {
    if (x.display == nullptr) return;
    XDestroyWindow(x.display, x.own);
    XCloseDisplay(x.display);
    x.display = nullptr;
}

std::vector<Window> existingWindows(XProbeDisplay& x) {
    std::vector<Window> found;
    collectWindows(x, x.root, found);
    return found;
}

void followWindow(XProbeDisplay& x, Window window) {
    XSelectInput(x.display, window, PropertyChangeMask | StructureNotifyMask);
    XFlush(x.display);
}

// Takes the first of the two properties that exists with the expected type. A WM_NAME of any type
// other than STRING gives an empty title.
std::string windowTitle(XProbeDisplay& x, Window window) {
    std::string title;
    if (readTextProperty(x, window, x.netWmName, x.utf8String, title)) return title;
    if (readTextProperty(x, window, XA_WM_NAME, XA_STRING, title)) return title;
    return {};
}

bool isTitleChange(const XProbeDisplay& x, const XEvent& event) {
    return event.type == PropertyNotify && (event.xproperty.atom == x.netWmName || event.xproperty.atom == XA_WM_NAME);
}

std::uint32_t serverTime(XProbeDisplay& x) {
    // A property change on the probe's own window comes back stamped with the server's time.
    const unsigned char nothing = 0;
    // Replacing the property with zero bytes still counts as a change, and the change is all that
    // is needed to get a timestamped event.
    XChangeProperty(x.display, x.own, x.clockProperty, XA_STRING, 8, PropModeReplace, &nothing, 0);
    XEvent event;
    XWindowEvent(x.display, x.own, PropertyChangeMask, &event);
    return static_cast<std::uint32_t>(event.xproperty.time);
}

// Builds the EWMH ping with the protocol atom, the stamp and the window in data.l[0..2].
// readPingAnswer reads back the same slots once the client returns the message to the root.
void sendPing(XProbeDisplay& x, Window window, std::uint32_t stamp) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.wmProtocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.netWmPing);
    event.xclient.data.l[1] = static_cast<long>(stamp);
    event.xclient.data.l[2] = static_cast<long>(window);
    // No event mask: the message goes to the client that created the window, as the window
    // manager's pings do.
    XSendEvent(x.display, window, False, NoEventMask, &event);
    XFlush(x.display);
}

bool readPingAnswer(const XProbeDisplay& x, const XEvent& event, Window& window, std::uint32_t& stamp) {
    // Only messages addressed to the root count as answers. The stamp comes back as is, for the
    // caller to match against the one it sent.
    if (event.type != ClientMessage || event.xclient.window != x.root) return false;
    if (event.xclient.message_type != x.wmProtocols || event.xclient.format != 32) return false;
    if (static_cast<Atom>(event.xclient.data.l[0]) != x.netWmPing) return false;
    stamp = static_cast<std::uint32_t>(event.xclient.data.l[1]);
    window = static_cast<Window>(event.xclient.data.l[2]);
    return true;
}
