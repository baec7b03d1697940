#include "ui/dialog/window_port.h"

namespace {

// Stands in until the program's entry installs its window: nothing is shown and every box is
// answered with Cancel, so no update can start without a window to report it in.
class NoWindow final : public WindowPort {
public:
    void setControlText(int, const char16_t*) override {}
    int controlTextLength(int) override { return 0; }
    int getControlText(int, char16_t* buffer, int capacity) override {
        if (buffer != nullptr && capacity > 0) buffer[0] = u'\0';
        return 0;
    }
    void enableControl(int, bool) override {}
    void setDialogTitle(const char16_t*) override {}
    void announceControlText(int) override {}
    BoxAnswer messageBox(const char16_t*, const char16_t*, BoxButtons, BoxIcon) override { return BoxAnswer::Cancel; }
    WindowRef mainDialog() override { return 0; }
    ScreenRect windowRect(WindowRef) override { return {0, 0, 0, 0}; }
    WindowRef foregroundWindow() override { return 0; }
    void raiseWindow(WindowRef) override {}
    void showWindow(WindowRef) override {}
    WindowRef createProgressWindow(const char16_t*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return 0;
    }
    void setProgressPosition(WindowRef, int) override {}
    void destroyWindow(WindowRef) override {}
    bool registerDeviceNotifications() override { return false; }
    void unregisterDeviceNotifications() override {}
    void startClaimRetry(std::uint32_t) override {}
    void stopClaimRetry() override {}
    void endDialog(int) override {}
};

NoWindow noWindow;
WindowPort* currentWindow = &noWindow;

}  // namespace

void useWindowPort(WindowPort* window) { currentWindow = window != nullptr ? window : &noWindow; }

WindowPort& windowPort() { return *currentWindow; }
