// The Windows program from its start to the end of its dialog, over the HID transport given:
// Miralo60Updater.exe passes the system's, the tests' build of it a simulated unit.
#pragma once

#include <windows.h>

#include "link/hid_transport.h"

// Hands over to a copy that already runs in the session (and returns 0) before the transport
// is used at all; otherwise installs the transport, the window port, the window keeper and the
// session hold, runs the main dialog and returns 0 when it ends.
int runUpdaterProgram(HINSTANCE instance, HidTransport& transport);
