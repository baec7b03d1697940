// What the portable window logic asks of the window system: the main dialog's controls by
// id, message boxes owned by the dialog, the progress window, window placement and the
// foreground. The Qt and Win32 windows implement it; tests record every call.
#pragma once

#include <cstdint>

enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxIcon { Warning, Error, Information };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct ScreenRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Identifies a top-level window (the main dialog, the progress window, or another
// application's); 0 is none.
using WindowRef = std::uintptr_t;

class WindowPort {
public:
    virtual ~WindowPort() = default;

    // Main dialog controls.
    virtual void setControlText(int controlId, const char16_t* text) = 0;
    virtual int controlTextLength(int controlId) = 0;
    // Copies at most capacity - 1 characters and a zero; returns the characters copied.
    virtual int getControlText(int controlId, char16_t* buffer, int capacity) = 0;
    virtual void enableControl(int controlId, bool enabled) = 0;
    virtual void setDialogTitle(const char16_t* title) = 0;
    // Has assistive technology (a screen reader) read out the control's current text, as a
    // status the user did not ask for; the keyboard focus stays where it is.
    virtual void announceControlText(int controlId) = 0;

    // A modal box owned by the main dialog; returns when the user has closed it. Device
    // notifications may be delivered while it is open.
    virtual BoxAnswer messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon icon) = 0;

    // Placement and z-order.
    virtual WindowRef mainDialog() = 0;
    virtual ScreenRect windowRect(WindowRef window) = 0;
    virtual WindowRef foregroundWindow() = 0;
    virtual void raiseWindow(WindowRef window) = 0;
    virtual void showWindow(WindowRef window) = 0;

    // The progress window: a top-level progress bar with a title, no close button, owned by
    // the main dialog, range 0-100. Setting the position shows on screen at once, without a
    // message loop. createProgressWindow may return 0; the update then runs without display.
    virtual WindowRef createProgressWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height) = 0;
    virtual void setProgressPosition(WindowRef progress, int percent) = 0;
    virtual void destroyWindow(WindowRef window) = 0;

    // Device notifications for HID interfaces: false when they cannot be registered.
    virtual bool registerDeviceNotifications() = 0;
    virtual void unregisterDeviceNotifications() = 0;
    // A repeating timer that calls retryHeldUnit() (ui/dialog/connection_state.h) every `intervalMs`
    // from the dialog's own loop, until stopped; starting it again while it runs restarts it.
    virtual void startClaimRetry(std::uint32_t intervalMs) = 0;
    virtual void stopClaimRetry() = 0;
    // Ends the dialog's modal loop with the given result.
    virtual void endDialog(int result) = 0;
};

// The window in use; set by the program's entry (or a test) before any window logic runs.
void useWindowPort(WindowPort* window);
WindowPort& windowPort();
