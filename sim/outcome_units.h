// Simulated units for each outcome that discovery's decision tells apart, so that tests of
// the window, the announcements and the terminal build them one way.
#pragma once

#include <cstddef>

#include "link/device_table.h"
#include "sim/simulated_unit.h"

// The unit runs its own bootloader (identity byte 3 nonzero).
inline SimUnitConfig unitInWrongMode() {
    SimUnitConfig config;
    config.modeByte = 1;
    return config;
}

// No ESC bootloader ready behind the unit.
inline SimUnitConfig unitWithoutReadyEsc() {
    SimUnitConfig config;
    config.escLinkState = 0;
    return config;
}

// A ready ESC of a type the image is not for.
inline SimUnitConfig unitWithOtherEsc() {
    SimUnitConfig config;
    config.escTypeCode = 0x0F065000;
    return config;
}

// A ready ESC of the accepted type at `index` in the device table.
inline SimUnitConfig unitWithAcceptedEsc(std::size_t index) {
    SimUnitConfig config;
    config.escTypeCode = acceptedEscModels[index].typeCode;
    return config;
}
