/*
 * Requests a 1 ms system timer period for the object's lifetime and ends the request only if it
 * was granted.
 */
#include "ui/win32/timer_resolution.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

namespace {
constexpr UINT finestPeriodMs = 1;
}

FineTimerResolution::FineTimerResolution() : active_(timeBeginPeriod(finestPeriodMs) == TIMERR_NOERROR) {}

FineTimerResolution::~FineTimerResolution() {
    if (active_) timeEndPeriod(finestPeriodMs);
}
