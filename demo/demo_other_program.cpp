/*
 * Keeps at most one handle on the demo unit, with handle_ doubling as the held flag: turnOver
 * flips on_ and takes or lets go, and the plug notices retake or drop it while on_ stays as it is.
 */
#include "demo/demo_other_program.h"

#include "demo/demo_unit.h"

DemoOtherProgram::DemoOtherProgram(SimTransport& transport) : transport_(transport) {}

// Closes any handle still held, so none outlives this object.
DemoOtherProgram::~DemoOtherProgram() { letGo(); }

void DemoOtherProgram::turnOver() {
    on_ = !on_;
    if (on_) {
        tryToTake();
    } else {
        letGo();
    }
}

void DemoOtherProgram::unitPluggedIn() {
    if (on_) tryToTake();
}

void DemoOtherProgram::unitPulledOut() { letGo(); }

void DemoOtherProgram::tryToTake() {
    // Stops a second open while a handle is already held.
    if (holdsUnit()) return;
    const DeviceHandle handle = transport_.open(demoUnitPath);
    if (handle == invalidDeviceHandle) return;
    // The window has it: this program waits for the next plug.
    if (transport_.claimUnit(handle, demoUnitPath) != UnitClaim::claimed) {
        transport_.close(handle);
        return;
    }
    handle_ = handle;
}

void DemoOtherProgram::letGo() {
    if (!holdsUnit()) return;
    transport_.close(handle_);
    handle_ = invalidDeviceHandle;
}
