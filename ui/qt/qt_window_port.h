// The window port on Qt: the main dialog's controls, message boxes, the progress window,
// placement and the device notifications.
#pragma once

#include <functional>

#include "ui/dialog/window_port.h"

class MainDialogWindow;
class QMessageBox;
class QString;
class QTimer;
class QWidget;
enum class Language;

// Where device notifications come from: the udev monitor in the program, the simulated
// unit's plug events in the demo, injected events in tests.
class DeviceNotifications {
public:
    virtual ~DeviceNotifications() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Holds back notifications that can wait (a socket keeps them) while the window is served
    // from inside a wait; those that cannot wait are refused by the dialog's handling then.
    virtual void hold(bool held) { (void)held; }
};

class QtWindowPort : public WindowPort {
public:
    QtWindowPort(MainDialogWindow& dialog, DeviceNotifications& notifications);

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

    // Whether endDialog has been called (the dialog may end before it was ever shown).
    bool dialogEnded() const { return ended_; }
    int dialogResult() const { return result_; }
    // The timer behind startClaimRetry, a child of the dialog.
    const QTimer& claimRetryTimer() const { return *claimRetry_; }

private:
    MainDialogWindow& dialog_;
    DeviceNotifications& notifications_;
    QTimer* claimRetry_;
    bool ended_ = false;
    int result_ = 0;
};

// Names the box's buttons in the language of the texts.
void nameBoxButtons(QMessageBox& box, Language language);
// The severity a box's icon stands for, in the language of the texts; assistive technology
// reads it as the icon's name.
QString boxIconName(BoxIcon icon, Language language);
void nameBoxIcon(QMessageBox& box, BoxIcon icon, Language language);

WindowRef windowRefOf(const QWidget* widget);
QWidget* widgetOf(WindowRef window);
