// The window port on a terminal, for the dialog's presentation of each discovery that the
// terminal still runs: the hint box's text is kept for the presentation, which appends to it,
// and boxes are printed on the error stream. The terminal prints what it shows from values,
// never from these texts; the update's questions and progress go to its own ports.
#pragma once

#include <map>
#include <string>

#include "ui/terminal/console.h"
#include "ui/terminal/progress_bar.h"
#include "ui/window_port.h"

class TerminalWindowPort final : public WindowPort {
public:
    TerminalWindowPort(Console& console, ProgressBar& bar) : console_(console), bar_(bar) {}

    void setControlText(int controlId, const char16_t* text) override;
    // The terminal prints every status as it comes: there is nothing more to announce.
    void announceControlText(int) override {}
    int controlTextLength(int controlId) override;
    int getControlText(int controlId, char16_t* buffer, int capacity) override;
    // Whether an update is offered the terminal knows from the status it showed.
    void enableControl(int, bool) override {}
    // A terminal has no title bar.
    void setDialogTitle(const char16_t*) override {}
    BoxAnswer messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon icon) override;
    // There is no screen to place windows on, and no other window to be in front of.
    WindowRef mainDialog() override { return dialogRef; }
    ScreenRect windowRect(WindowRef) override { return {0, 0, 0, 0}; }
    WindowRef foregroundWindow() override { return 0; }
    void raiseWindow(WindowRef) override {}
    void showWindow(WindowRef) override {}
    // The update tells the bar itself how far it has gone.
    WindowRef createProgressWindow(const char16_t*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return 0;
    }
    void setProgressPosition(WindowRef, int) override {}
    void destroyWindow(WindowRef) override {}
    // The terminal program follows device events itself.
    bool registerDeviceNotifications() override { return true; }
    void unregisterDeviceNotifications() override {}
    // The terminal tries a held unit again from its own wait, not from a timer.
    void startClaimRetry(std::uint32_t) override {}
    void stopClaimRetry() override {}
    void endDialog(int) override {}

private:
    static constexpr WindowRef dialogRef = 1;

    std::u16string controlText(int controlId) const;

    Console& console_;
    ProgressBar& bar_;
    std::map<int, std::u16string> texts_;
};
