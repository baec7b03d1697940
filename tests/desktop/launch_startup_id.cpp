// Prints a startup id as a desktop launcher makes one when the user starts a program: stamped
// with the X server's time of that moment (DESKTOP_STARTUP_ID="..._TIME<time>"). The window
// manager judges a later activation request carrying this time as the user's own action.
//
//   miralo60-launch-startup-id      (on the display named by DISPLAY)
#include <unistd.h>

#include <cstdio>

#include "tests/desktop/x_client_windows.h"

int main() {
    XProbeDisplay x;
    if (!openProbeDisplay(x)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    std::printf("miralo60-desktop-test-%d-0_TIME%u\n", static_cast<int>(getpid()), serverTime(x));
    closeProbeDisplay(x);
    return 0;
}
