// Activation on X11 with the time of the user's action. Qt asks the window manager with the
// time of the last event it saw itself, which for a window left alone behind others is older
// than anything the user did since; a window manager that prevents focus stealing (mutter)
// then only marks the window as wanting attention. A launcher's startup id carries the time of
// the click that started the program again: the request made with that time is judged as
// the user's own.
#pragma once

class QString;
class QWidget;

// Sends _NET_ACTIVE_WINDOW for the window with the startup id's time. False, having sent
// nothing, when the program is not on X11 or the id names no time.
bool activateWithLaunchTime(QWidget& window, const QString& desktopStartupId);
