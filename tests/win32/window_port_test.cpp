// The Win32 window port on real windows: controls by id, the title, the progress window and
// the device-notification registration.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>

#include "ui/dialog/control_ids.h"
#include "ui/win32/win32_window.h"

namespace {

// Reads at most 511 UTF-16 units plus the terminator, so longer text comes back cut short; the
// cast works because wchar_t is 16 bits on Windows.
std::u16string windowText(HWND window) {
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

// Before each test it rebuilds a captioned STATIC popup in mainDialogWindow, with one EDIT child
// per control id the tests use; the tests then check the port's effects on these real windows
// through GetDlgItem and the Win32 calls.
class Win32WindowPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitCommonControls();
        programInstance = GetModuleHandleW(nullptr);
        // The popup's position and size, 100,100 and 600 x 400, are what the rectangle test
        // expects: right 700 and bottom 500. The window is never shown.
        mainDialogWindow = CreateWindowExW(0, L"STATIC", L"dialog", WS_POPUP | WS_CAPTION, 100, 100, 600, 400, nullptr,
                                           nullptr, programInstance, nullptr);
        ASSERT_NE(mainDialogWindow, nullptr);
        // Each child's id goes in through the HMENU argument, which for a child window is its
        // control id; GetDlgItem finds it by that id.
        for (int id : {control::hintBox, control::updateButton, control::escVersionField}) {
            HWND child = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, mainDialogWindow,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), programInstance, nullptr);
            ASSERT_NE(child, nullptr);
        }
    }
    void TearDown() override {
        // Destroying the parent also destroys its children. Resetting the global means no later
        // test can reach a destroyed handle.
        DestroyWindow(mainDialogWindow);
        mainDialogWindow = nullptr;
    }
    Win32WindowPort port;
};

TEST_F(Win32WindowPortTest, ControlTextGoesToTheControlOfThatIdAndReadsBackBounded) {
    port.setControlText(control::hintBox, u"Hinweis: läuft\r\nZeile 2");
    // 23 UTF-16 units: "Hinweis: läuft" is 14 (ä is one unit), CR LF is 2, and "Zeile 2" is 7.
    EXPECT_EQ(port.controlTextLength(control::hintBox), 23);
    EXPECT_EQ(windowText(GetDlgItem(mainDialogWindow, control::hintBox)), u"Hinweis: läuft\r\nZeile 2");
    EXPECT_EQ(port.controlTextLength(control::escVersionField), 0) << "other controls untouched";

    // A 5-unit buffer holds 4 characters plus the terminator. The result is the count copied, not
    // the full length.
    char16_t small[5];
    EXPECT_EQ(port.getControlText(control::hintBox, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Hinw");
}

TEST_F(Win32WindowPortTest, EnablingAndTitle) {
    port.enableControl(control::updateButton, false);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(mainDialogWindow, control::updateButton)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(mainDialogWindow, control::hintBox)));
    port.enableControl(control::updateButton, true);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(mainDialogWindow, control::updateButton)));

    // The trailing space must survive the round trip unchanged.
    port.setDialogTitle(u"ZELMARIN MIRALO 60 Firmware Updater 2.0 ");
    EXPECT_EQ(windowText(mainDialogWindow), u"ZELMARIN MIRALO 60 Firmware Updater 2.0 ");
}

TEST_F(Win32WindowPortTest, MainDialogRectangleInScreenCoordinates) {
    // The popup has no parent, so its screen rectangle is its creation rectangle.
    const ScreenRect rect = port.windowRect(port.mainDialog());
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(rect.right, 700);
    EXPECT_EQ(rect.bottom, 500);
}

TEST_F(Win32WindowPortTest, ProgressWindowIsAnOwnedTopLevelSmoothBar) {
    const WindowRef progress =
        port.createProgressWindow(u"Firmware update in progress, please wait...", 200, 275, 400, 50);
    ASSERT_NE(progress, 0u);
    HWND window = reinterpret_cast<HWND>(progress);

    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"msctls_progress32");
    EXPECT_EQ(windowText(window), u"Firmware update in progress, please wait...");
    EXPECT_EQ(GetWindow(window, GW_OWNER), mainDialogWindow);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & PBS_SMOOTH);
    // Neither WS_CHILD nor WS_POPUP is set, so the window is overlapped. Its owner still keeps it
    // tied to the main dialog.
    EXPECT_FALSE(style & (WS_CHILD | WS_POPUP)) << "an overlapped top-level window";
    EXPECT_FALSE(style & WS_SYSMENU) << "no close button";

    const ScreenRect rect = port.windowRect(progress);
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 275);
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 50);

    // Both ends of the 0..100 range and the values next to them must read back exactly.
    for (int percent : {0, 1, 50, 99, 100}) {
        port.setProgressPosition(progress, percent);
        EXPECT_EQ(SendMessageW(window, PBM_GETPOS, 0, 0), percent);
    }
    port.destroyWindow(progress);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Win32WindowPortTest, ProgressWindowOutlivesCloseRequestsUntilTheUpdateDestroysIt) {
    HWND window = reinterpret_cast<HWND>(port.createProgressWindow(u"progress", 200, 275, 400, 50));
    ASSERT_NE(window, nullptr);
    // Both close paths are sent synchronously, so the window's survival is known as soon as these
    // calls return.
    SendMessageW(window, WM_CLOSE, 0, 0);
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(IsWindow(window));
    port.setProgressPosition(reinterpret_cast<WindowRef>(window), 42);
    EXPECT_EQ(SendMessageW(window, PBM_GETPOS, 0, 0), 42) << "still the progress bar underneath";
    port.destroyWindow(reinterpret_cast<WindowRef>(window));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Win32WindowPortTest, DeviceNotificationsRegisterForTheDialogAndRelease) {
    EXPECT_FALSE(port.notificationsRegistered());
    ASSERT_TRUE(port.registerDeviceNotifications());
    EXPECT_TRUE(port.notificationsRegistered());
    port.unregisterDeviceNotifications();
    EXPECT_FALSE(port.notificationsRegistered());
    // Releasing again without a registration must leave the state false and must not fail.
    port.unregisterDeviceNotifications();  // a second release does nothing
    EXPECT_FALSE(port.notificationsRegistered());
}

}  // namespace
