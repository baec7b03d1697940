// The windows of a program under test, read and driven from another process: its main dialog,
// the box it shows, its progress window and the text of its controls.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <functional>
#include <string>

#include "resources/catalogue.h"

// Polls `holds` every `pollMs`, delivering this thread's messages meanwhile, for at most `ms`.
bool waitUntil(const std::function<bool()>& holds, DWORD ms, DWORD pollMs = 20);

// The program's visible main dialog: a top-level dialog of the process that no window owns.
HWND mainDialogOf(DWORD processId);
// A visible message box of the process, owned by its dialog.
HWND boxOf(DWORD processId, HWND dialog);
// The progress window of the process, while it shows.
HWND progressWindowOf(DWORD processId);
// Every visible top-level window of the process.
int visibleWindowsOf(DWORD processId);

// A control's text through WM_GETTEXT, which reaches edit controls in other processes.
std::u16string windowText(HWND window);
std::u16string controlText(HWND dialog, int controlId);
// A message of the catalogue in the probe's language (English).
std::u16string message(MessageId id);
