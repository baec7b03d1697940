// One updater window per user session. A second start hands over to the copy that runs: it
// brings that copy's window to the front and ends, before it lists or opens any device, so two
// copies never talk to one unit and the user finds the window already open.
#pragma once

#include <windows.h>

// Takes the session's place for the updater's window, for the rest of the process, or finds a
// copy of the program that has it and brings its window to the front (restored when minimised,
// the box it shows on top). True when this copy goes on to show the window; false when it
// should end. A copy that is still starting, or ending, is waited for a few seconds.
bool takeSessionWindowPlace();

// Marks the dialog as the window of the session's place, where a second start looks for it;
// the mark goes before the dialog does.
void markSessionWindow(HWND dialog);
void unmarkSessionWindow(HWND dialog);
