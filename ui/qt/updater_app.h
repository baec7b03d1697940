// The program's run once the transport is chosen: empties the record, picks the language,
// builds the main dialog, initialises it and runs it until it ends.
#pragma once

class DeviceNotifications;
class MainDialogWindow;
class QtWindowPort;

// Hooks that the demo and tests use to follow the dialog; all optional.
struct UpdaterRunHooks {
    // Called after the dialog and its port exist and before the dialog is initialised.
    void (*beforeInit)(MainDialogWindow& dialog, QtWindowPort& port, void* context) = nullptr;
    void* context = nullptr;
};

// Needs a QApplication and the transport in place. Returns the exit code, always 0.
int runUpdaterDialog(DeviceNotifications& notifications, const UpdaterRunHooks& hooks = {});

// Icon group 123 as the window icon of every window of the program.
void applyProgramIcon();
