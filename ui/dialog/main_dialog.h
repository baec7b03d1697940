// The main dialog's portable handling: initialisation, the commands and closing. The
// platform window delivers its events here.
#pragma once

// Builds "ZELMARIN MIRALO 60 Firmware Updater 2.0 " into `buffer` (256 wide characters).
void formatWindowTitle(char16_t* buffer, int capacity);

// Dialog initialisation after the window exists and before it first shows: title, labels,
// notification registration, first evaluation (or the registration failure and the end).
void initMainDialog();
// A command from a control; returns 1 when handled.
int handleDialogCommand(int controlId);
// Releases the device notifications and the connection.
void cleanupOnClose();
