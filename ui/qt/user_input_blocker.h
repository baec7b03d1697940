// Keeps mouse and keyboard input and the window's close command away from the main dialog
// and the progress window while the update runs. Message boxes opened meanwhile still take
// input.
#pragma once

#include <QObject>

class QWidget;

class UserInputBlocker : public QObject {
public:
    explicit UserInputBlocker(QWidget* dialog);
    ~UserInputBlocker() override;

    // Delivers what queued up while the update blocked the event loop, so that clicks and
    // keys aimed at the two windows meet this filter instead of acting after the update.
    void discardQueuedInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialog_;
};

// Whether an event is mouse, keyboard, wheel, touch or shortcut input.
bool isUserInputEvent(int eventType);

// Object name of the progress window, whose input is held back as well.
inline constexpr char progressWindowName[] = "progressWindow";
