// The program's run from start to end: the three ways of closing, and the end when device
// notifications cannot be had.
#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QTest>

#include "dialog_fixture.h"
#include "link/unit_connection.h"
#include "ui/dialog/control_ids.h"
#include "ui/qt/updater_app.h"

namespace {

// The three ways a user can close the dialog, each tested in turn.
enum class CloseBy { escapeKey, closeButton, windowCloseCommand };

// Shared by the run hook, the show watcher and the closing step, all of which reach it through the
// hooks' context pointer.
struct RunRecord {
    QWidget** dialogSlot = nullptr;  // where the fixture keeps the dialog for its box answerer
    QObject* showWatcher = nullptr;
    MainDialogWindow* dialog = nullptr;
    CloseBy closeBy = CloseBy::closeButton;
    bool shown = false;
    // Whether the unit was open at the moment of closing, which shows that the run really reached
    // the unit.
    bool unitOpenWhileShown = false;
};

void closeDialog(RunRecord& record) {
    // Recorded before closing, while the unit may still be held open.
    record.unitOpenWhileShown = unitIsOpen(unitConnection);
    MainDialogWindow& dialog = *record.dialog;
    switch (record.closeBy) {
        case CloseBy::escapeKey:
            // Escape goes to the focused widget as a user's key would, or to the dialog when
            // nothing has focus.
            QTest::keyClick(dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog, Qt::Key_Escape);
            break;
        case CloseBy::closeButton:
            static_cast<QPushButton*>(dialog.control(control::closeButton))->click();
            break;
        case CloseBy::windowCloseCommand:
            dialog.close();
            break;
    }
}

class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(RunRecord& record) : record_(record) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Only the first Show starts the closing; a later Show does nothing.
        if (event->type() == QEvent::Show && !record_.shown) {
            record_.shown = true;
            // Closed once the dialog's own loop runs.
            QTimer::singleShot(0, record_.dialog, [this] { closeDialog(record_); });
        }
        // The event is never consumed, so the dialog still shows normally.
        return false;
    }

private:
    RunRecord& record_;
};

class ProgramRunTest : public DialogTest {
protected:
    int run(RunRecord& record) {
        // The watcher lives on the stack for the whole run, and the dialog is gone before it is.
        ShowWatcher watcher(record);
        // The fixture's box answerer looks up the dialog through this slot.
        record.dialogSlot = &dialogWidget;
        record.showWatcher = &watcher;
        UpdaterRunHooks hooks;
        hooks.context = &record;
        // The hook is called with the dialog before its initialisation, which gives the record its
        // dialog and installs the show watcher.
        hooks.beforeInit = [](MainDialogWindow& dialog, QtWindowPort&, void* context) {
            auto& run = *static_cast<RunRecord*>(context);
            run.dialog = &dialog;
            *run.dialogSlot = &dialog;
            dialog.installEventFilter(run.showWatcher);
        };
        const int exitCode = runUpdaterDialog(notifications, hooks);
        // The dialog no longer exists after the run, so the slot must not keep pointing at it.
        dialogWidget = nullptr;
        return exitCode;
    }
};

}  // namespace

TEST_F(ProgramRunTest, EveryWayOfClosingEndsWithTheUnitClosed) {
    SimInterface& unit = addReadyUnit();
    // All three closings run one after another against the same unit, so each run must leave it as
    // it found it.
    for (CloseBy closeBy : {CloseBy::escapeKey, CloseBy::closeButton, CloseBy::windowCloseCommand}) {
        SCOPED_TRACE(static_cast<int>(closeBy));
        RunRecord record;
        record.closeBy = closeBy;
        const int startsBefore = notifications.starts;
        const int stopsBefore = notifications.stops;
        EXPECT_EQ(run(record), 0);
        EXPECT_TRUE(record.shown);
        EXPECT_TRUE(record.unitOpenWhileShown);
        EXPECT_FALSE(unitIsOpen(unitConnection));
        EXPECT_EQ(sim.openHandleCount(), 0u);
        // Every open of the unit is matched by a close.
        EXPECT_EQ(unit.opens, unit.closes);
        // Each run starts and stops the device notifications exactly once.
        EXPECT_EQ(notifications.starts, startsBefore + 1);
        EXPECT_EQ(notifications.stops, stopsBefore + 1);
        EXPECT_FALSE(notifications.running);
    }
    // The simulation must have recorded no violation across all three runs.
    EXPECT_EQ(sim.violationReport(), "");
    // The program's icon, in each size the icon file holds.
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
        EXPECT_TRUE(sizes.contains(size)) << size.width();
}

TEST_F(ProgramRunTest, WithoutDeviceNotificationsOnlyTheErrorBoxIsSeen) {
    addReadyUnit();
    // The device notifications refuse to start, which makes the run show only the error box.
    notifications.canStart = false;
    RunRecord record;
    // Even this ending exits with 0.
    EXPECT_EQ(run(record), 0);
    EXPECT_FALSE(record.shown);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, message(msg::applicationErrorCaption));
    EXPECT_EQ(boxes.seen[0].text, message(msg::registrationFailed));
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_FALSE(boxes.seen[0].dialogVisible);
    // The unit is never opened on this path.
    EXPECT_EQ(sim.find(unitPath)->opens, 0u);
}
