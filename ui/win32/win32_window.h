// The Win32 main window: the globals every part of the window reaches it through, the
// window port over the dialog, the dialog procedure, and the keeper that serves the window
// from inside the link's waits.
#pragma once

#include <windows.h>

#include "link/keep_alive.h"
#include "ui/dialog/window_port.h"

// The program's module: every resource is loaded through it.
extern HINSTANCE programInstance;
// The main dialog; owner of every message box.
extern HWND mainDialogWindow;

class Win32WindowPort : public WindowPort {
public:
    void setControlText(int controlId, const char16_t* text) override;
    int controlTextLength(int controlId) override;
    int getControlText(int controlId, char16_t* buffer, int capacity) override;
    void enableControl(int controlId, bool enabled) override;
    void setDialogTitle(const char16_t* title) override;
    void announceControlText(int controlId) override;
    BoxAnswer messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon icon) override;
    WindowRef mainDialog() override;
    ScreenRect windowRect(WindowRef window) override;
    WindowRef foregroundWindow() override;
    void raiseWindow(WindowRef window) override;
    void showWindow(WindowRef window) override;
    WindowRef createProgressWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) override;
    void setProgressPosition(WindowRef progress, int percent) override;
    void destroyWindow(WindowRef window) override;
    bool registerDeviceNotifications() override;
    void unregisterDeviceNotifications() override;
    void startClaimRetry(std::uint32_t intervalMs) override;
    void stopClaimRetry() override;
    void endDialog(int result) override;

    bool notificationsRegistered() const { return notification_ != nullptr; }

private:
    HDEVNOTIFY notification_ = nullptr;
};

// Serves the thread's message queue from inside a wait: painting, timers, liveness checks and
// device notifications go through (the dialog answers the last without acting on them); user
// input is dropped, and a quit request is put back for the dialog's own loop.
// Drops the mouse and keyboard input waiting in the thread's queue.
void discardQueuedInput();

class Win32WindowKeeper final : public WindowKeeper {
public:
    void serveWindowSystem() override;
};

// Keyboard, mouse (client and frame), raw input, touch, gesture and pointer messages.
bool isUserInputMessage(UINT message);

// The dialog's timer that tries a unit held by another program again.
constexpr UINT_PTR claimRetryTimerId = 1;

// Dialog procedure of template 110.
INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the hint caption just before the hint box in the z-order, which names the box for
// assistive technology.
void nameHintBoxByItsCaption(HWND dialog);

// Draws logo bitmap 121 beside the version group box, pure green left out.
void paintLogo(HDC paintContext);
