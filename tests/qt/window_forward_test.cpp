// The running window brought forward for a later start: the main dialog from behind another
// window and out of its minimised state, or the message box open over it, which is the window
// that takes input then.
#include "ui/qt/window_forward.h"

#include <QApplication>
#include <QTest>

#include "dialog_fixture.h"
#include "ui/dialog/window_port.h"

namespace {

constexpr int activationLimitMs = 5000;

class WindowForwardTest : public DialogTest {
protected:
    // Another program's window, in front and active.
    void putOtherWindowInFront() {
        other.setWindowTitle(QStringLiteral("another program"));
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, activationLimitMs));
    }

    QWidget other;
};

TEST_F(WindowForwardTest, TheDialogComesOutFromBehindAndOutOfTheTaskbar) {
    const struct {
        const char* name;
        bool minimised;
    } cases[] = {{"covered", false}, {"minimised", true}};
    startDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putOtherWindowInFront();
        if (c.minimised) {
            dialog->setWindowState(dialog->windowState() | Qt::WindowMinimized);
            ASSERT_TRUE(dialog->isMinimized());
        }
        ASSERT_NE(QApplication::activeWindow(), dialog.get());
        bringProgramWindowForward({});
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get(), activationLimitMs));
        EXPECT_FALSE(dialog->isMinimized());
    }
}

TEST_F(WindowForwardTest, AMessageBoxOverTheDialogIsTheWindowActivated) {
    startDialog();
    QWidget* activeAfter = nullptr;
    QWidget* box = nullptr;
    boxes.policy = [&](QMessageBox& shown, int) -> std::optional<QMessageBox::StandardButton> {
        if (box == nullptr) {
            box = &shown;
            putOtherWindowInFront();
            bringProgramWindowForward({});
            // Judged below, after the box is closed.
            static_cast<void>(QTest::qWaitForWindowActive(&shown, activationLimitMs));
            activeAfter = QApplication::activeWindow();
        }
        return QMessageBox::Ok;
    };
    windowPort().messageBox(u"text", u"caption", BoxButtons::Ok, BoxIcon::Information);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(activeAfter, box);
}

}  // namespace
