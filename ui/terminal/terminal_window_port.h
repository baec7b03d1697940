// The window port on a terminal. The main dialog's controls are kept as texts for the program
// to print where the terminal flow needs them; boxes with a question go to the confirmation,
// the others are printed on the error stream; the progress window is the progress bar, which
// takes the blocks from the running update's outcome.
#pragma once

#include <map>
#include <string>

#include "ui/terminal/confirmation.h"
#include "ui/terminal/progress_bar.h"
#include "ui/window_port.h"

class TerminalWindowPort final : public WindowPort {
public:
    TerminalWindowPort(Console& console, Confirmation& confirmation, ProgressBar& bar)
        : console_(console), confirmation_(confirmation), bar_(bar) {}

    std::u16string controlText(int controlId) const;
    bool controlEnabled(int controlId) const;

    void setControlText(int controlId, const char16_t* text) override;
    // The terminal prints every status as it comes: there is nothing more to announce.
    void announceControlText(int) override {}
    int controlTextLength(int controlId) override;
    int getControlText(int controlId, char16_t* buffer, int capacity) override;
    void enableControl(int controlId, bool enabled) override;
    // A terminal has no title bar.
    void setDialogTitle(const char16_t*) override {}
    BoxAnswer messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon icon) override;
    // There is no screen to place windows on, and no other window to be in front of.
    WindowRef mainDialog() override { return dialogRef; }
    ScreenRect windowRect(WindowRef) override { return {0, 0, 0, 0}; }
    WindowRef foregroundWindow() override { return 0; }
    void raiseWindow(WindowRef) override {}
    void showWindow(WindowRef) override {}
    WindowRef createProgressWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) override;
    void setProgressPosition(WindowRef progress, int percent) override;
    void destroyWindow(WindowRef window) override;
    // The terminal program follows device events itself.
    bool registerDeviceNotifications() override { return true; }
    void unregisterDeviceNotifications() override {}
    // The terminal tries a held unit again from its own wait, not from a timer.
    void startClaimRetry(std::uint32_t) override {}
    void stopClaimRetry() override {}
    void endDialog(int) override {}

private:
    static constexpr WindowRef dialogRef = 1;
    static constexpr WindowRef progressRef = 2;

    Console& console_;
    Confirmation& confirmation_;
    ProgressBar& bar_;
    std::map<int, std::u16string> texts_;
    std::map<int, bool> enabled_;
};
