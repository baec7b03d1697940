// A window that records every call made to it, in order, keeps the state the calls leave
// (control texts, enabled states, the progress window), and answers boxes from a script. A
// hook runs while a box is open, so a test can deliver a device arrival or removal in the
// middle of a modal box as the real window would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialog/window_port.h"

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    BoxButtons buttons;
    BoxIcon icon;
};

struct RecordedProgressWindow {
    WindowRef ref = 0;
    std::u16string title;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<int> positions;  // every position set, in order
    bool destroyed = false;
};

class RecordingWindow : public WindowPort {
public:
    static constexpr WindowRef dialogRef = 1;
    static constexpr WindowRef otherAppRef = 99;

    // Every call, one line each: "text 40004 Hello", "enable 1002 0", "box <caption> | <text>",
    // "progress 10 50", ... Tests may add their own lines (pauses, commands) to make one timeline.
    std::vector<std::string> calls;

    // State left by the calls.
    std::map<int, std::u16string> texts;
    std::map<int, bool> enabled;
    std::u16string title;
    std::vector<RecordedBox> boxes;
    std::vector<RecordedProgressWindow> progressWindows;
    std::vector<int> endDialogResults;
    // The text each announced control held at the moment it was announced, in order.
    std::vector<std::pair<int, std::u16string>> announcements;
    bool registered = false;
    // The claim retry timer's interval while it runs; 0 when stopped.
    std::uint32_t claimRetryIntervalMs = 0;

    // Script. Box answers are taken from the front; when none is left, the affirmative one
    // (Ok for Ok and OkCancel boxes, Yes for YesNo boxes) is given.
    std::deque<BoxAnswer> boxAnswers;
    std::function<void(const RecordedBox&)> whileBoxOpen;
    bool registrationFails = false;
    bool progressCreationFails = false;
    ScreenRect dialogRect{100, 100, 700, 500};
    // Foreground answers are taken from the front; when none is left, `foreground` is given.
    std::deque<WindowRef> foregroundAnswers;
    WindowRef foreground = dialogRef;

    // Convenience.
    std::u16string text(int controlId) const;
    bool isEnabled(int controlId) const;  // false for a control never touched
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clearRecord();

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

private:
    RecordedProgressWindow* progressWindow(WindowRef ref);
    WindowRef nextProgressRef_ = 10;
};

// UTF-16 to UTF-8, for readable call lines and failure messages.
std::string toUtf8(const std::u16string& text);

// Installs a window for the lifetime of this object.
class ScopedWindowPort {
public:
    explicit ScopedWindowPort(WindowPort& window) { useWindowPort(&window); }
    ~ScopedWindowPort() { useWindowPort(nullptr); }
    ScopedWindowPort(const ScopedWindowPort&) = delete;
    ScopedWindowPort& operator=(const ScopedWindowPort&) = delete;
};
