/*
 * Sends the EWMH _NET_ACTIVE_WINDOW client message for a window through the application's own XCB
 * connection. The message carries the time taken from the launcher's startup id instead of Qt's
 * time. The root window comes from the window's geometry, and the atom is interned on each call;
 * both are blocking round trips to the server.
 */
#include "ui/qt_desktop/x11_activation.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/qt_desktop/activation_tokens.h"

namespace {

// only_if_exists is 0, so the atom is created if the server lacks it. The reply is allocated by
// XCB and freed here; a failed request gives XCB_ATOM_NONE.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// XCB_WINDOW_NONE when the geometry request fails, for example for a window the server no longer
// knows.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (reply == nullptr) return XCB_WINDOW_NONE;
    const xcb_window_t root = reply->root;
    std::free(reply);
    return root;
}

}  // namespace

bool activateWithLaunchTime(QWidget& window, const QString& desktopStartupId) {
    // Null when Qt is not running on X11, so on Wayland this returns false and nothing is sent.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const quint32 time = startupIdTime(desktopStartupId);
    if (x11 == nullptr || time == 0) return false;
    xcb_connection_t* connection = x11->connection();
    const auto target = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = rootOf(connection, target);
    const xcb_atom_t activeWindow = atomNamed(connection, "_NET_ACTIVE_WINDOW");
    if (root == XCB_WINDOW_NONE || activeWindow == XCB_ATOM_NONE) return false;

    // Zero-initialised, so the unused fields and the remaining data words go out as 0.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = target;
    request.type = activeWindow;
    request.data.data32[0] = 1;  // from an application: the window manager weighs the time
    request.data.data32[1] = time;
    request.data.data32[2] = XCB_WINDOW_NONE;  // none of the program's windows is active
    // Sent to the root window with the substructure masks, where the window manager receives
    // client requests; propagate is 0.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    // Flushed at once, because no reply is awaited that would push the request out.
    xcb_flush(connection);
    return true;
}
