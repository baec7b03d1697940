// The real main dialog with a simulated unit behind the link, a counting clock, device
// events delivered through the event loop, and message boxes answered as they open.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/catalogue.h"
#include "sim/counting_clock.h"
#include "sim/sim_transport.h"
#include "ui/qt/main_dialog_window.h"
#include "ui/qt/qt_window_keeper.h"
#include "ui/qt/qt_window_port.h"

inline constexpr char16_t unitPath[] = u"/dev/hidraw7";

// Plug events of the simulated transport, queued into the event loop like the udev monitor's.
class TestNotifications final : public DeviceNotifications {
public:
    explicit TestNotifications(SimTransport& transport) : transport_(transport) {}
    bool start() override;
    void stop() override;

    bool canStart = true;
    int starts = 0;
    int stops = 0;
    bool running = false;

private:
    SimTransport& transport_;
};

struct SeenBox {
    std::u16string caption;
    std::u16string text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    bool dialogVisible;
    QStringList buttonTexts;  // sorted
};

// Answers every modal message box from inside its own loop. The policy is asked on every
// turn of the loop with the box's index (0-based); no answer means "not yet".
class BoxAnswerer : public QObject {
public:
    using Policy = std::function<std::optional<QMessageBox::StandardButton>(QMessageBox& box, int index)>;
    BoxAnswerer(QWidget*& dialog, Policy initialPolicy);

    std::vector<SeenBox> seen;
    Policy policy;

private:
    void tick();

    QWidget*& dialog_;
    QTimer timer_;
    QMessageBox* current_ = nullptr;
};

// The affirmative answer to every box (OK, Yes).
std::optional<QMessageBox::StandardButton> answerYes(QMessageBox& box, int index);

std::u16string message(MessageId id);
std::u16string statusWithInstructions(MessageId status);

// Far beyond what any wait here takes; reached only when what is awaited never comes.
inline constexpr int eventWaitBoundMs = 10000;

// Runs the event loop until the condition holds, sleeping only while no event is due; false
// when the bound passed first.
bool processEventsUntil(const std::function<bool()>& condition, int boundMs = eventWaitBoundMs);
// Runs the event loop until every event posted before the call (device changes, queued calls,
// input) has been delivered; fails the test when that does not happen within the bound.
void processPendingEvents();

class DialogTest : public ::testing::Test {
protected:
    DialogTest();
    ~DialogTest() override;

    // Builds the dialog in the current language, initialises it as the program does and,
    // unless it ended, shows it and waits until it is the active window.
    void startDialog();
    SimInterface& addReadyUnit(const SimUnitConfig& config = {});
    void plugUnit();
    void unplugUnit();
    QWidget* control(int id) const { return dialog->control(id); }
    std::u16string text(int id) const { return dialog->controlText(id); }
    QString shownText(int id) const;

    SimTransport sim;
    CountingClock clock;
    ScopedClock scopedClock{clock};
    TestNotifications notifications{sim};
    QtWindowKeeper keeper{notifications};
    std::unique_ptr<MainDialogWindow> dialog;
    std::unique_ptr<QtWindowPort> port;
    QWidget* dialogWidget = nullptr;
    BoxAnswerer boxes{dialogWidget, answerYes};
};
