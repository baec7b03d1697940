// The Qt keeper that the update's waits call: the window's own traffic goes through at once,
// while clicks, keys and the close command are dropped and the hot-plug socket waits until the
// update has returned.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <memory>

#include "dialog_fixture.h"
#include "link/keep_alive.h"
#include "ui/dialog/control_ids.h"
#include "ui/qt/qt_window_keeper.h"

namespace {

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// Stands for the udev monitor: a socket notifier that the keeper holds like the real one.
class SocketNotifications final : public DeviceNotifications {
public:
    explicit SocketNotifications(QSocketNotifier& notifier) : notifier_(notifier) {}
    bool start() override { return true; }
    void stop() override {}
    void hold(bool held) override { notifier_.setEnabled(!held); }

private:
    QSocketNotifier& notifier_;
};

class WindowServedTest : public DialogTest {
protected:
    void SetUp() override {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, hotPlugSocket), 0);
        hotPlug = std::make_unique<QSocketNotifier>(hotPlugSocket[0], QSocketNotifier::Read);
        hotPlugNotifications = std::make_unique<SocketNotifications>(*hotPlug);
        hotPlugKeeper = std::make_unique<QtWindowKeeper>(*hotPlugNotifications);
        useWindowKeeper(hotPlugKeeper.get());
    }
    void TearDown() override {
        useWindowKeeper(nullptr);
        hotPlugKeeper.reset();
        hotPlugNotifications.reset();
        hotPlug.reset();
        ::close(hotPlugSocket[0]);
        ::close(hotPlugSocket[1]);
    }

    int hotPlugSocket[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> hotPlug;
    std::unique_ptr<SocketNotifications> hotPlugNotifications;
    std::unique_ptr<QtWindowKeeper> hotPlugKeeper;
};

TEST_F(WindowServedTest, PaintGoesThroughWhileInputAndTheHotPlugSocketWait) {
    addReadyUnit();
    startDialog();
    ASSERT_TRUE(control(control::updateButton)->isEnabled());

    // The hot-plug socket is told whether the update had ended when it is read.
    std::u16string hintWhenHotPlugRead;
    QObject::connect(hotPlug.get(), &QSocketNotifier::activated, [&] {
        char byte = 0;
        if (::read(hotPlugSocket[0], &byte, 1) == 1 && hintWhenHotPlugRead.empty())
            hintWhenHotPlugRead = text(control::hintBox);
    });

    int closePresses = 0;
    QObject::connect(static_cast<QPushButton*>(control(control::closeButton)), &QPushButton::pressed,
                     [&] { ++closePresses; });
    EventCounter userEvents(dialog.get(), QEvent::User);
    int userEventsDuringUpdate = 0;
    int pauses = 0;
    clock.onPause = [&](std::uint32_t) {
        if (++pauses == 3) {
            // During the erase: a click on Close, Escape, the close command, a hot-plug event
            // and some of the window's own traffic.
            QWidget* close = control(control::closeButton);
            const QPointF centre(close->width() / 2.0, close->height() / 2.0);
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(close, new QMouseEvent(type, centre, close->mapToGlobal(centre),
                                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            }
            QCoreApplication::postEvent(dialog.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(dialog.get(), new QCloseEvent);
            ASSERT_EQ(::write(hotPlugSocket[1], "x", 1), 1);
            QCoreApplication::postEvent(dialog.get(), new QEvent(QEvent::User));
        }
        // The waiting clock serves the window during every pause.
        keepWindowAlive();
        userEventsDuringUpdate = userEvents.count;
    };
    static_cast<QPushButton*>(control(control::updateButton))->click();
    processPendingEvents();
    ASSERT_TRUE(processEventsUntil([&] { return !hintWhenHotPlugRead.empty(); }))
        << "the hot-plug socket was never read";

    EXPECT_EQ(userEventsDuringUpdate, 1) << "the window's own traffic was served during the update";
    EXPECT_EQ(closePresses, 0);
    EXPECT_FALSE(port->dialogEnded());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(text(control::hintBox), message(msg::updateSucceeded));
    // The hot-plug event was read, but only once the update had returned.
    EXPECT_EQ(hintWhenHotPlugRead, message(msg::updateSucceeded));
}

}  // namespace
