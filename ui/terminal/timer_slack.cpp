#include "ui/terminal/timer_slack.h"

#include <sys/prctl.h>

void wakeOnTime() {
    // 1 ns: the smallest slack there is (0 would mean the default again).
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}
