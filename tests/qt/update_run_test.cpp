// The whole update through the Qt dialog: the boxes, the progress window and its bar, the
// outcome in the window and in the unit's flash.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <map>

#include "dialog_fixture.h"
#include "link/commands.h"
#include "link/unit_connection.h"
#include "resources/resource_data.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/main_dialog.h"
#include "ui/qt/user_input_blocker.h"

namespace {

// Looks for the progress window among the application's top-level widgets by its object name. A
// nullptr result means no such window exists, which the tests use to check that it has been
// closed.
QWidget* progressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(progressWindowName)) return widget;
    return nullptr;
}

// The share of the bar's middle row that shows the fill colour on screen, read from what the
// window system has been given, not from the widget: nothing runs the event loop meanwhile.
double shownFillShare(QWidget& window) {
    // The bar is located inside the window by mapping its origin. Only the row through the bar's
    // vertical centre is sampled.
    auto* bar = window.findChild<QProgressBar*>();
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
    const QColor fill = bar->palette().color(QPalette::Highlight);
    const QRect area(bar->mapTo(&window, QPoint(0, 0)), bar->size());
    int filled = 0;
    const int y = area.center().y();
    for (int x = area.left(); x <= area.right(); ++x) {
        const QColor pixel = shown.pixelColor(x, y);
        const int distance = std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green()) +
                             std::abs(pixel.blue() - fill.blue());
        // A pixel counts as fill when the summed red, green and blue differences from the
        // palette's Highlight colour are under 90, so near shades count and not only the exact
        // colour.
        if (distance < 90) ++filled;
    }
    // Example: a bar 400 pixels wide with 200 matching pixels gives 0.5.
    return static_cast<double>(filled) / area.width();
}

// Filled in by the clock's pause hook during the update and read once it has returned. title,
// frame, flags and ownedByDialog keep the values from the last pause that saw the window. visible
// starts true and turns false for good once any pause finds the window hidden.
struct ProgressTrace {
    std::map<int, double> shownFill;  // by bar value, the first time each value is set
    std::vector<int> values;          // the bar at every pause while the window is up
    QString title;
    QRect frame;
    bool visible = true;
    bool ownedByDialog = false;
    Qt::WindowFlags flags;
    int inputEventsDelivered = 0;
};

class UpdateTest : public DialogTest {
protected:
    // Starts with a ready unit so that Update is enabled.
    void startReady(const SimUnitConfig& config = {}) {
        addReadyUnit(config);
        startDialog();
        ASSERT_TRUE(control(control::updateButton)->isEnabled());
        // The hook runs on every pause of the clock, but records nothing while no progress window
        // exists.
        clock.onPause = [this](std::uint32_t) {
            QWidget* window = progressWindow();
            if (window == nullptr) return;
            const int value = window->findChild<QProgressBar*>()->value();
            trace.values.push_back(value);
            // The count check keeps only the first sample at 0, 50 and 100, so later pauses at the
            // same value do not replace it.
            if ((value == 0 || value == 50 || value == 100) && trace.shownFill.count(value) == 0)
                trace.shownFill[value] = shownFillShare(*window);
            trace.title = window->windowTitle();
            trace.frame = window->frameGeometry();
            trace.visible = trace.visible && window->isVisible();
            // True only when the window is a top-level window of its own whose parent is the
            // dialog.
            trace.ownedByDialog = window->parentWidget() == dialog.get() && window->isWindow();
            trace.flags = window->windowFlags();
        };
    }

    void pressUpdate() { static_cast<QPushButton*>(control(control::updateButton))->click(); }

    SimulatedUnit& unit() { return sim.find(unitPath)->simUnit(); }

    ProgressTrace trace;
};

// The image bundled as a resource, copied into a vector so it can be compared directly with what
// the simulated unit's flash received.
std::vector<std::uint8_t> shippedImage() {
    const ResourceBytes image = firmwareImageResource();
    return std::vector<std::uint8_t>(image.data, image.data + image.length);
}

}  // namespace

TEST_F(UpdateTest, WholeUpdateWritesTheImageUnderTheProgressWindow) {
    startReady();
    pressUpdate();

    // With no box policy set, exactly one box appears: the confirmation, with OK and Cancel and a
    // warning icon.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, message(msg::confirmCaption));
    EXPECT_EQ(boxes.seen[0].text, message(msg::confirmText));
    EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);

    // One value per block: 0 after blocks 1 to 4, 1 after block 5, 50 after block 246,
    // 99 after block 490 and 100 after the last.
    ASSERT_EQ(trace.values.size(), 491u);
    EXPECT_EQ(trace.values[3], 0);
    EXPECT_EQ(trace.values[4], 1);
    EXPECT_EQ(trace.values[245], 50);
    EXPECT_EQ(trace.values[489], 99);
    EXPECT_EQ(trace.values[490], 100);
    // Each value is the integer quotient 4800*(k+1)/23552 for block k+1. Example: block 246 gives
    // 1180800/23552, about 50.1, shown as 50. The final value is checked on its own as 100.
    for (std::size_t k = 0; k < 490; ++k) ASSERT_EQ(trace.values[k], static_cast<int>(4800 * (k + 1) / 23552)) << k;
    // What the screen shows follows the bar at once.
    EXPECT_LT(trace.shownFill[0], 0.05);
    EXPECT_NEAR(trace.shownFill[50], 0.5, 0.1);
    EXPECT_GT(trace.shownFill[100], 0.9);
    EXPECT_TRUE(trace.visible);
    EXPECT_TRUE(trace.ownedByDialog);
    EXPECT_TRUE(trace.flags & Qt::WindowTitleHint);
    EXPECT_FALSE(trace.flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(trace.title.toStdU16String(), message(msg::progressTitle));
    // The progress window is 400 by 50 and centred on the dialog's frame. Example: a frame at
    // (100, 100) that is 600 by 400 puts it at (200, 275).
    const QRect outer = dialog->frameGeometry();
    EXPECT_EQ(trace.frame,
              QRect(outer.left() + outer.width() / 2 - 200, outer.top() + outer.height() / 2 - 25, 400, 50));
    // Once the update has returned, the progress window is gone. The hint, the new ESC version and
    // a disabled Update show the finished state, and the unit stays open.
    EXPECT_EQ(progressWindow(), nullptr);

    EXPECT_EQ(text(control::hintBox), message(msg::updateSucceeded));
    EXPECT_EQ(text(control::escVersionField), u"2.0");
    EXPECT_FALSE(control(control::updateButton)->isEnabled());
    EXPECT_TRUE(unitIsOpen(unitConnection));
    // The flash holds exactly the shipped image. The ESC is write-protected again, the system lock
    // has been released, and the simulator's violation report is empty.
    EXPECT_EQ(unit().writtenImage(), shippedImage());
    EXPECT_TRUE(unit().escWriteProtected());
    EXPECT_FALSE(unit().systemLocked());
    EXPECT_EQ(sim.violationReport(), "");
}

// Each case puts a fault at one block and expects two boxes: the confirmation, then a failure box
// that carries the error codes.
TEST_F(UpdateTest, FailureAtABlockIsReportedWithItsErrorLine) {
    struct Case {
        SimFaultKind kind;
        std::uint32_t block;
        std::uint32_t errorCode;
        const char16_t* errorLineCodes;
        int lastBarValue;
    };
    // A read failure at block 200 means 199 blocks were accepted, so the bar last showed
    // 4800*199/23552 = 40. A write failure at block 1 leaves no values at all.
    const Case cases[] = {
        {SimFaultKind::readFails, 200, 31, u"0xfffffffd-0x0000001f", 4800 * 199 / 23552},
        {SimFaultKind::writeFails, 1, 5, u"0xfffffffe-0x00000005", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        SimFault fault = SimFault::atBlock(c.kind, c.block);
        fault.errorCode = c.errorCode;
        // The unit path gets the block number's last digit appended (200 gives '0', 1 gives '1'),
        // so the two cases add units at distinct paths.
        sim.addUnit(unitPath + std::u16string(1, u'0' + static_cast<char16_t>(c.block % 10))).simUnit().addFault(fault);
        // Each case on its own unit, first in the list until it is pulled out.
        startDialog();
        ASSERT_TRUE(control(control::updateButton)->isEnabled());
        // Resets the trace, installs a lighter hook that only records bar values, and clears the
        // earlier case's boxes, so each case's counts start from zero.
        trace = {};
        clock.onPause = [this](std::uint32_t) {
            if (QWidget* window = progressWindow()) trace.values.push_back(window->findChild<QProgressBar*>()->value());
        };
        boxes.seen.clear();
        pressUpdate();

        ASSERT_EQ(boxes.seen.size(), 2u);
        const SeenBox& failure = boxes.seen[1];
        EXPECT_EQ(failure.caption, message(msg::updateFailedCaption));
        const std::u16string line = message(msg::errorCodeLine);
        // The expected error line is the catalogue's line up to its first 0x%08x placeholder,
        // followed by the two codes written as eight-digit hex.
        const std::u16string expectedLine = line.substr(0, line.find(u"0x%08x")) + c.errorLineCodes;
        // The box shows the "\r\n" between text and error line as one line break.
        EXPECT_EQ(failure.text, message(msg::writeBlockFailed) + u"\n" + expectedLine);
        EXPECT_EQ(failure.icon, QMessageBox::Critical);
        EXPECT_EQ(failure.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The bar stopped at the last accepted block; the window was gone before the box.
        EXPECT_EQ(trace.values.size(), c.block - 1);
        // Guards back(), which would be undefined for the write failure at block 1, where no block
        // was accepted.
        if (!trace.values.empty()) {
            EXPECT_EQ(trace.values.back(), c.lastBarValue);
        }
        EXPECT_EQ(progressWindow(), nullptr);
        EXPECT_EQ(text(control::hintBox), message(msg::updateFailedHint));
        // After a failure, the ESC version is reset, Update is disabled and the unit connection is
        // closed.
        EXPECT_EQ(text(control::escVersionField), u"0.0.0");
        EXPECT_FALSE(control(control::updateButton)->isEnabled());
        EXPECT_FALSE(unitIsOpen(unitConnection));

        cleanupOnClose();
        // Closes the dialog, then unplugs the last interface in the simulator's list. The pending
        // events are processed so that the removal is handled before the next case starts.
        sim.unplug(sim.at(sim.interfaceCount() - 1).path);
        processPendingEvents();
    }
    // Across both cases, every handle that was opened has been closed again.
    EXPECT_EQ(sim.openHandleCount(), 0u);
}

TEST_F(UpdateTest, RemovalWhileTheConfirmationIsOpen) {
    startReady();
    boxes.seen.clear();
    // The policy is asked about the confirmation more than once. The first time, it unplugs the
    // unit and gives no answer. It keeps giving none while the connection is still open, and
    // answers Yes only after the removal has closed it.
    boxes.policy = [this](QMessageBox& box, int index) -> std::optional<QMessageBox::StandardButton> {
        if (index == 0 && sim.find(unitPath)->present) {
            sim.unplug(unitPath);  // the removal arrives through the box's own loop
            return std::nullopt;
        }
        if (index == 0 && unitIsOpen(unitConnection)) return std::nullopt;
        return answerYes(box, index);
    };
    pressUpdate();

    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].caption, message(msg::updateFailedCaption));
    EXPECT_EQ(boxes.seen[1].text, message(msg::lockFailed));
    EXPECT_EQ(text(control::hintBox), message(msg::updateFailedHint));
    // The lock command was never sent, the failure box reports that locking failed, and no handle
    // remains open.
    EXPECT_EQ(unit().requestCount(command::setSystemLock), 0u);
    EXPECT_EQ(sim.openHandleCount(), 0u);
}

TEST_F(UpdateTest, CancelLeavesEverythingAsItWas) {
    startReady();
    boxes.seen.clear();
    boxes.policy = [](QMessageBox&, int) { return QMessageBox::Cancel; };
    // The request count taken before the press shows that a cancelled confirmation sends nothing
    // to the unit.
    const std::size_t requestsBefore = sim.requests().size();
    pressUpdate();
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(sim.requests().size(), requestsBefore);
    EXPECT_EQ(text(control::hintBox), message(msg::ready));
    EXPECT_TRUE(control(control::updateButton)->isEnabled());
}

TEST_F(UpdateTest, InputQueuedDuringTheUpdateIsDropped) {
    startReady();
    int clicksAfter = 0;
    QObject::connect(static_cast<QPushButton*>(control(control::closeButton)), &QPushButton::pressed,
                     [&clicksAfter] { ++clicksAfter; });
    bool posted = false;
    // The posted flag makes the hook post its input only once: at the first pause after the
    // progress window appears, while the update still holds control.
    clock.onPause = [&](std::uint32_t) {
        if (posted || progressWindow() == nullptr) return;
        posted = true;
        // A click on Close while the image is being sent waits in the queue.
        QWidget* close = control(control::closeButton);
        const QPointF centre(close->width() / 2.0, close->height() / 2.0);
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(close, new QMouseEvent(type, centre, close->mapToGlobal(centre), Qt::LeftButton,
                                                               Qt::LeftButton, Qt::NoModifier));
        }
        QCoreApplication::postEvent(dialog.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    pressUpdate();
    // Drains the queue after the update returns. A click or Escape delivered at that point would
    // press Close or end the dialog, so zero presses and a dialog that has not ended show that the
    // queued input was dropped.
    processPendingEvents();
    ASSERT_TRUE(posted);
    EXPECT_EQ(clicksAfter, 0);
    EXPECT_FALSE(port->dialogEnded());
    EXPECT_EQ(text(control::hintBox), message(msg::updateSucceeded));
}

TEST_F(UpdateTest, WindowCloseCommandDuringTheUpdateDoesNotCutItShort) {
    startReady();
    bool posted = false;
    clock.onPause = [&](std::uint32_t) {
        if (posted) return;
        posted = true;
        // The window manager's close command, sent while the erase is under way: it waits in
        // the queue until the progress window is brought up.
        QCoreApplication::postEvent(dialog.get(), new QCloseEvent);
    };
    pressUpdate();
    // The close event had no effect: the whole image was written, the dialog stays visible with
    // the unit open and device notifications running, and the only box was the confirmation.
    processPendingEvents();
    ASSERT_TRUE(posted);
    EXPECT_EQ(unit().writtenImage(), shippedImage());
    EXPECT_EQ(text(control::hintBox), message(msg::updateSucceeded));
    EXPECT_FALSE(port->dialogEnded());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_TRUE(notifications.running);
    ASSERT_EQ(boxes.seen.size(), 1u);
}

TEST_F(UpdateTest, GermanBoxesAndTheVersionWarning) {
    useLanguage(Language::German);
    SimUnitConfig config;
    config.escFirmwareVersion = 0x0200;  // already the image's version: the warning comes
    startReady(config);
    boxes.seen.clear();
    // OK answers the confirmation and No declines the version warning, so the update stops before
    // anything is locked.
    boxes.policy = [](QMessageBox&, int index) { return index == 0 ? QMessageBox::Ok : QMessageBox::No; };
    pressUpdate();

    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, message(msg::confirmText));
    // Button texts are compared in the order the box reports them: Cancel before OK, and Yes
    // before No.
    EXPECT_EQ(boxes.seen[0].buttonTexts, QStringList({QStringLiteral("Abbrechen"), QStringLiteral("OK")}));
    EXPECT_EQ(boxes.seen[1].caption, message(msg::versionWarningCaption));
    EXPECT_EQ(boxes.seen[1].text, message(msg::versionWarning));
    EXPECT_EQ(boxes.seen[1].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.seen[1].buttonTexts, QStringList({QStringLiteral("Ja"), QStringLiteral("Nein")}));
    // Declining the warning sends no lock command and returns the hint to the ready text.
    EXPECT_EQ(unit().requestCount(command::setSystemLock), 0u);
    EXPECT_EQ(text(control::hintBox), message(msg::ready));
}
