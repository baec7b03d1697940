// Where the terminal program hears of programming units being plugged in and pulled out while
// it waits for one: libudev's monitor, or the demo's and the tests' script.
#pragma once

#include <vector>

#include "ui/device_event.h"

class DeviceEvents {
public:
    virtual ~DeviceEvents() = default;
    // Readable while events wait to be taken.
    virtual int descriptor() = 0;
    // Takes the events that are waiting, oldest first, without blocking.
    virtual void take(std::vector<DeviceEvent>& events) = 0;
};
