/*
 * Supplies the shared machinery of the dialog tests: plug changes of the simulated transport
 * become queued calls to handleDeviceChange, a zero-interval timer answers whichever modal message
 * box is active, and the event loop is driven until a condition holds or a posted marker comes
 * back. DialogTest installs the simulated transport, English and the window keeper when built,
 * shows and activates the dialog in startDialog, and undoes it all in reverse when destroyed.
 */
#include "dialog_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "link/hid_transport.h"
#include "link/unit_connection.h"
#include "ui/device_event.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/main_dialog.h"

// Every attempt is counted, including one refused through canStart, which leaves running false and
// installs no callback.
bool TestNotifications::start() {
    ++starts;
    if (!canStart) return false;
    running = true;
    transport_.onPlugChange = [this](const std::u16string& path, bool arrived) {
        if (!running) return;
        // Posted, not timed: processPendingEvents() then knows when it has come through.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [path, arrived] {
                handleDeviceChange(DeviceEvent{arrived ? DeviceChange::arrived : DeviceChange::removed, path});
            },
            Qt::QueuedConnection);
    };
    return true;
}

void TestNotifications::stop() {
    ++stops;
    running = false;
    transport_.onPlugChange = nullptr;
}

// The dialog is held as a reference to the fixture's pointer, so a dialog built later by
// startDialog is seen. A zero interval fires on every turn of any loop, including the nested loop
// a modal box runs.
BoxAnswerer::BoxAnswerer(QWidget*& dialog, Policy initialPolicy) : policy(std::move(initialPolicy)), dialog_(dialog) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start();
}

void BoxAnswerer::tick() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // current_ keeps a box from being recorded again on each turn its policy answers "not yet";
    // the index passed on is its place in seen, 0 for the first.
    if (box != current_) {
        current_ = box;
        const QString caption = box->windowTitle();
        const QString text = box->text();
        QStringList buttonTexts;
        for (QAbstractButton* button : box->buttons()) buttonTexts.push_back(button->text());
        buttonTexts.sort();
        seen.push_back({caption.toStdU16String(), text.toStdU16String(), box->standardButtons(), box->icon(),
                        dialog_ != nullptr && dialog_->isVisible(), buttonTexts});
    }
    const auto answer = policy(*box, static_cast<int>(seen.size()) - 1);
    if (!answer) return;
    // Cleared before the click, so a later box is recorded even if it reuses this one's address.
    current_ = nullptr;
    box->button(*answer)->click();
}

std::optional<QMessageBox::StandardButton> answerYes(QMessageBox& box, int) {
    return box.button(QMessageBox::Yes) != nullptr ? QMessageBox::Yes : QMessageBox::Ok;
}

std::u16string message(MessageId id) {
    char16_t buffer[messageBufferSize];
    loadMessage(id, buffer, messageBufferSize);
    return buffer;
}

std::u16string statusWithInstructions(MessageId status) {
    return message(status) + u"\r\n\r\n" + message(msg::instructions);
}

bool processEventsUntil(const std::function<bool()>& condition, int boundMs) {
    const QDeadlineTimer deadline(boundMs);
    // Wakes a loop that waits for events at the bound.
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(boundMs);
    // A condition that already holds returns true without running the loop at all.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void processPendingEvents() {
    // Posted events are delivered in the order they were posted: once a marker posted now has
    // come through, so has everything before it.
    auto delivered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [delivered] { *delivered = true; }, Qt::QueuedConnection);
    if (!processEventsUntil([delivered] { return *delivered; }))
        ADD_FAILURE() << "the posted events were not delivered within " << eventWaitBoundMs << " ms";
}

DialogTest::DialogTest() {
    emptyConnection(unitConnection);
    useHidTransport(&sim);
    useLanguage(Language::English);
    // As in the program: the link's waits serve the window.
    useWindowKeeper(&keeper);
}

// Teardown runs in reverse: the keeper and port are unhooked before the dialog goes, and events
// still posted are delivered before the connection is reset and the transport removed.
DialogTest::~DialogTest() {
    if (port != nullptr && !port->dialogEnded()) cleanupOnClose();
    useWindowKeeper(nullptr);
    useWindowPort(nullptr);
    dialogWidget = nullptr;
    dialog.reset();
    processPendingEvents();
    resetConnection(unitConnection);
    useHidTransport(nullptr);
}

void DialogTest::startDialog() {
    dialog = std::make_unique<MainDialogWindow>();
    dialogWidget = dialog.get();
    port = std::make_unique<QtWindowPort>(*dialog, notifications);
    useWindowPort(port.get());
    initMainDialog();
    // initMainDialog can already end the dialog; it is then never shown, though posted events are
    // still delivered below.
    if (!port->dialogEnded()) {
        dialog->centreOnScreen();
        dialog->show();
        dialog->activateWindow();
        // What the activation sets off (the focus, the status told to a screen reader) is
        // posted in turn and delivered below.
        if (!processEventsUntil([this] { return dialog->isActiveWindow(); }))
            ADD_FAILURE() << "the dialog never became the active window";
    }
    processPendingEvents();
}

SimInterface& DialogTest::addReadyUnit(const SimUnitConfig& config) { return sim.addUnit(unitPath, config); }

void DialogTest::plugUnit() {
    sim.plug(unitPath);
    processPendingEvents();
}

void DialogTest::unplugUnit() {
    sim.unplug(unitPath);
    processPendingEvents();
}

// Any other kind of control gives an empty string.
QString DialogTest::shownText(int id) const {
    QWidget* widget = control(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    return {};
}
