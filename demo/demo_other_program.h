// Another program on the demo's unit, as a configuration tool that grabs every unit it sees
// would be: while it is on, it holds the unit open and claimed whenever it can have it (at once
// if the unit is free, else each time the unit is plugged in), and lets it go when turned off.
// The window then shows the unit as in use until the other program lets go.
#pragma once

#include "link/hid_transport.h"
#include "sim/sim_transport.h"

class DemoOtherProgram {
public:
    explicit DemoOtherProgram(SimTransport& transport);
    ~DemoOtherProgram();
    DemoOtherProgram(const DemoOtherProgram&) = delete;
    DemoOtherProgram& operator=(const DemoOtherProgram&) = delete;

    void turnOver();
    // Told after the demo's unit has been plugged in, before the window hears of it.
    void unitPluggedIn();
    // Told when the unit has been pulled out: the handle is dead, and a program closes it.
    void unitPulledOut();

    bool on() const { return on_; }
    bool holdsUnit() const { return handle_ != invalidDeviceHandle; }

private:
    void tryToTake();
    void letGo();

    SimTransport& transport_;
    bool on_ = false;
    DeviceHandle handle_ = invalidDeviceHandle;
};
