// The running window brought to the front for a later start of the program: the main dialog,
// out of the taskbar if it was minimised, raised and activated, or the message box open over
// it, which is the window that takes input then. The window system decides in the end: on X11
// the window manager weighs the request against the user's last action (the launcher's startup
// id tells when the user asked), on Wayland the compositor takes only a launcher's activation
// token as reason enough.
#pragma once

#include "ui/qt_desktop/activation_tokens.h"

void bringProgramWindowForward(const ActivationTokens& tokens);
