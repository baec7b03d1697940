// The Win32 main dialog from the program's own template 110, driven through its dialog
// procedure with a simulated programming unit behind the transport: the first evaluation,
// device removal and arrival, a whole update with the real progress window and message
// boxes, the red ESC fields, the logo, and closing.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <dbt.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/unit_connection.h"
#include "resources/catalogue.h"
#include "sim/counting_clock.h"
#include "sim/sim_transport.h"
#include "tests/win32/support/dialog_fixture.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/logo_geometry.h"
#include "ui/win32/win32_window.h"

namespace {

const std::u16string& unitPath = simulatedUnitPath;

// The pauses are counted, not waited for.
class MainDialogWin32Test : public Win32DialogTest {
protected:
    // Runs the base fixture's setup first, then turns off the clock's log so that the hundreds of
    // pauses an update makes are only counted.
    void SetUp() override {
        Win32DialogTest::SetUp();
        clock.keepLog = false;
    }
    CountingClock clock;
    // Declared after clock, so clock is already constructed when clockInUse takes it and is
    // destroyed after it; the whole fixture runs on the counting clock.
    ScopedClock clockInUse{clock};
};

TEST_F(MainDialogWin32Test, ReadyUnitAtStartThenRemovalAndArrivalFollowTheUnit) {
    // An unrelated device is present beside the unit, so that its removal below can be told apart
    // from the unit's own.
    sim.addDevice(u"\\\\?\\HID#VID_845E&PID_0001#mouse", 0x845E, 1);
    sim.addUnit(unitPath);
    openDialog();
    wchar_t title[256] = {};
    GetWindowTextW(dialog, title, 256);
    // The expected title ends in a space, so the title is pinned exactly as the dialog builds it.
    EXPECT_STREQ(title, L"ZELMARIN MIRALO 60 Firmware Updater 2.0 ");
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::ready));
    EXPECT_TRUE(enabled(control::updateButton));
    EXPECT_EQ(controlText(dialog, control::unitLabel), u"TUNE-CUBE");
    EXPECT_EQ(controlText(dialog, control::unitVersionField), u"2.3");
    EXPECT_EQ(controlText(dialog, control::escVersionField), u"1.5");
    EXPECT_TRUE(window.notificationsRegistered());
    // LoadIconW hands back the shared handle for the same module and id, so comparing handles
    // shows that the class icon is the one from icon group 123.
    const HICON programIcon = LoadIconW(programInstance, MAKEINTRESOURCEW(123));
    ASSERT_NE(programIcon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(dialog, GCLP_HICON)), programIcon)
        << "icon group 123 is the dialog's large icon";

    // Another device going away changes nothing; the unit's own path in other letter case does.
    EXPECT_EQ(deviceChange(DBT_DEVICEREMOVECOMPLETE, u"\\\\?\\HID#VID_845E&PID_0001#mouse"), TRUE);
    EXPECT_TRUE(enabled(control::updateButton));
    // Only ASCII capitals are lowered and every other character stays, so the notification differs
    // from the unit's path in letter case alone.
    std::u16string lowerPath = unitPath;
    for (char16_t& c : lowerPath)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    // The unit is unplugged in the simulation before the message arrives, so anything the dialog
    // asks the transport while handling the removal finds no unit.
    sim.unplug(unitPath);
    EXPECT_EQ(deviceChange(DBT_DEVICEREMOVECOMPLETE, lowerPath), TRUE);
    EXPECT_EQ(controlText(dialog, control::hintBox),
              message(msg::unitRemoved) + u"\r\n\r\n" + message(msg::instructions));
    EXPECT_FALSE(enabled(control::updateButton));
    // Without a unit, the ESC version falls back to "0.0.0" and its label is disabled.
    EXPECT_EQ(controlText(dialog, control::escVersionField), u"0.0.0");
    EXPECT_FALSE(enabled(control::escLabel));

    sim.plug(unitPath);
    EXPECT_EQ(deviceChange(DBT_DEVICEARRIVAL, unitPath), TRUE);
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::ready));
    EXPECT_TRUE(enabled(control::updateButton));
    // Unlike arrival and removal, which return TRUE, a general node change is left unhandled.
    EXPECT_EQ(mainDialogProc(dialog, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), FALSE);
    // An empty report means the simulation recorded no violation during the whole sequence.
    EXPECT_EQ(sim.violationReport(), "");
}

TEST_F(MainDialogWin32Test, UpdateButtonRunsTheWholeUpdateUnderTheProgressWindow) {
    SimInterface& unit = sim.addUnit(unitPath);
    sim.logReports = false;
    openDialog();
    ASSERT_TRUE(enabled(control::updateButton));

    // At every pause, what the progress window shows.
    std::vector<int> positions;
    // Samples the bar at each counted pause; since pauses are not waited for, the samples are
    // taken inside the click below.
    clock.onPause = [&](std::uint32_t) {
        if (HWND progress = ourProgressWindow())
            positions.push_back(static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0)));
    };
    // The checks that follow rely on the whole update having finished by the time SendMessageW
    // returns.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control::updateButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control::updateButton)));
    clock.onPause = nullptr;

    EXPECT_EQ(unit.simUnit().blocksWritten(), 491u);
    // 23552 bytes is the size of image 128 that the program carries, so the whole image was
    // written.
    EXPECT_EQ(unit.simUnit().bytesWritten(), 23552u);
    EXPECT_FALSE(unit.simUnit().systemLocked());
    EXPECT_TRUE(unit.simUnit().escWriteProtected());
    EXPECT_EQ(sim.violationReport(), "");
    // One progress window serves the whole update.
    EXPECT_EQ(BoxAnswerer::progressWindowsCreated, 1);
    EXPECT_EQ(ourProgressWindow(), nullptr) << "the progress window is gone";
    // One sample per block. The expected values match whole percent of blocks done, rounded down:
    // the fourth sample, after 4 of 491 blocks, is 400/491 = 0; the fifth is 500/491 = 1; the last
    // is 49100/491 = 100.
    ASSERT_EQ(positions.size(), 491u) << "the bar shows through every block";
    EXPECT_EQ(positions[3], 0);
    EXPECT_EQ(positions[4], 1);
    EXPECT_EQ(positions[245], 50);
    EXPECT_EQ(positions[489], 99);
    EXPECT_EQ(positions[490], 100);
    // Success is reported in the hint box, not in a message box.
    ASSERT_EQ(BoxAnswerer::boxTexts.size(), 1u) << "only the confirmation";
    EXPECT_EQ(BoxAnswerer::boxTexts[0], message(msg::confirmText));
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::updateSucceeded));
    EXPECT_EQ(controlText(dialog, control::escVersionField), u"2.0");
    EXPECT_FALSE(enabled(control::updateButton));
}

TEST_F(MainDialogWin32Test, UnitPulledOutMidStreamEndsInTheErrorBoxAfterTheProgressWindowIsGone) {
    sim.addUnit(unitPath);
    sim.logReports = false;
    openDialog();
    // The simulated unit drops off the bus when it replies to block 100.
    sim.at(0).simUnit().addFault(SimFault::atBlock(SimFaultKind::unplugAtReply, 100));

    // Sent with lParam 0, unlike the previous test; the update is still expected to run, so the
    // button's id alone must be enough.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control::updateButton, BN_CLICKED), 0);

    ASSERT_EQ(BoxAnswerer::boxTexts.size(), 2u) << "the confirmation, then the failure";
    // Neither box appeared while a progress window still existed.
    EXPECT_EQ(BoxAnswerer::progressShownWithBox, (std::vector<bool>{false, false}));
    EXPECT_EQ(BoxAnswerer::boxTexts[1], failureBoxText(msg::writeBlockFailed, resultReadFailed, simError::deviceGone));
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::updateFailedHint));
    EXPECT_FALSE(enabled(control::updateButton));
    EXPECT_EQ(sim.openHandleCount(), 0u) << "the record was reset";
}

TEST_F(MainDialogWin32Test, EscFieldsAreRedOnOneKeptBrushOthersKeepThePlatformColours) {
    openDialog();
    HDC context = CreateCompatibleDC(nullptr);
    // The first colour request for the ESC label must return a brush and leave red text on a
    // transparent background in the given context.
    const INT_PTR first = mainDialogProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, control::escLabel)));
    ASSERT_NE(first, 0);
    EXPECT_EQ(GetTextColor(context), RGB(255, 0, 0));
    EXPECT_EQ(GetBkMode(context), TRANSPARENT);
    LOGBRUSH brush{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HBRUSH>(first), sizeof brush, &brush), 0);
    EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_BTNFACE));
    // Repeated requests from the ESC version field return the very same brush handle.
    for (int repaint = 0; repaint < 3; ++repaint)
        EXPECT_EQ(mainDialogProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control::escVersionField))),
                  first)
            << "the same brush every time";

    // A fresh context gives the platform's default text colour; the other statics must return 0
    // and leave that colour untouched.
    HDC other = CreateCompatibleDC(nullptr);
    const COLORREF platformText = GetTextColor(other);
    for (int id : {control::hintBox, control::unitLabel, control::unitVersionField})
        EXPECT_EQ(mainDialogProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(other),
                                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))),
                  0);
    EXPECT_EQ(GetTextColor(other), platformText);
    DeleteDC(other);
    DeleteDC(context);
}

TEST_F(MainDialogWin32Test, LogoIsDrawnBesideTheGroupBoxWithoutItsGreen) {
    openDialog();
    RECT client{};
    GetClientRect(dialog, &client);
    HDC screen = GetDC(nullptr);
    HDC canvas = CreateCompatibleDC(screen);
    // The canvas is sized to the client area and filled with a colour the logo is not expected to
    // contain, so every changed pixel counts as drawn.
    HBITMAP surface = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    SelectObject(canvas, surface);
    const COLORREF background = RGB(10, 20, 30);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(canvas, &client, fill);
    DeleteObject(fill);

    paintLogo(canvas);

    RECT dialogRect{}, groupRect{};
    GetWindowRect(dialog, &dialogRect);
    GetWindowRect(GetDlgItem(dialog, control::versionGroupBox), &groupRect);
    // 365 x 122 is the size of bitmap 121; the placement is computed the same way as in the
    // dialog, from screen rectangles, the frame width and the caption height.
    const LogoPlacement place =
        computeLogoPlacement(365, 122, ScreenRect{dialogRect.left, dialogRect.top, dialogRect.right, dialogRect.bottom},
                             ScreenRect{groupRect.left, groupRect.top, groupRect.right, groupRect.bottom},
                             GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYCAPTION));
    ASSERT_GT(place.width, 0);
    ASSERT_GT(place.height, 0);
    int drawn = 0, green = 0, outside = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            const COLORREF pixel = GetPixel(canvas, x, y);
            if (pixel == RGB(0, 255, 0)) ++green;
            const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            if (pixel != background) (inside ? drawn : outside) += 1;
        }
    EXPECT_EQ(green, 0) << "the key colour never reaches the dialog";
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the logo's place";
    // The lower bound is a quarter of the logo's area; the upper bound is strictly less than the
    // whole area, because the pixels where the logo is green must show the background.
    EXPECT_GT(drawn, place.width * place.height / 4) << "the logo covers its place";
    EXPECT_LT(drawn, place.width * place.height) << "the background shows where the logo is green";
    DeleteDC(canvas);
    DeleteObject(surface);
}

TEST_F(MainDialogWin32Test, CloseReleasesTheRegistrationAndTheUnit) {
    sim.addUnit(unitPath);
    openDialog();
    ASSERT_EQ(sim.openHandleCount(), 1u);
    ASSERT_TRUE(window.notificationsRegistered());
    // The close button returns TRUE and must release both the device notification registration and
    // the open unit.
    EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(control::closeButton, BN_CLICKED), 0), TRUE);
    EXPECT_FALSE(window.notificationsRegistered());
    EXPECT_EQ(sim.openHandleCount(), 0u);
    EXPECT_FALSE(unitIsOpen(unitConnection));
    // An id the dialog does not know must fall through with FALSE.
    EXPECT_EQ(mainDialogProc(dialog, WM_COMMAND, MAKEWPARAM(4711, BN_CLICKED), 0), FALSE) << "other ids: nothing";
}

}  // namespace

// What assistive technology reads: the hint box named by the caption just before it in the
// z-order (the system's own proxy takes an edit's name from there; Wine 8's proxy cannot be
// asked), the tab stops in the template's order, and each new status announced by the hint box.
TEST_F(MainDialogWin32Test, HintBoxIsNamedByItsCaptionReachedByTabAndAnnouncesEachStatus) {
    // Static, because the hook's lambda captures nothing, so that it can convert to a plain
    // callback pointer.
    static std::vector<HWND> announced;
    announced.clear();
    // Out-of-context events are delivered to this thread through its message queue, which is why
    // deliverEvents pumps messages.
    HWINEVENTHOOK hook = SetWinEventHook(
        0x8019, 0x8019, nullptr,  // EVENT_OBJECT_LIVEREGIONCHANGED
        [](HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD) {
            if (object == OBJID_CLIENT) announced.push_back(window);
        },
        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    const auto deliverEvents = [] {
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
    };

    sim.addUnit(unitPath);
    openDialog();
    HWND hint = GetDlgItem(dialog, control::hintBox);
    // GW_HWNDPREV gives the window just before the hint box in the z-order, which is where its
    // name is taken from.
    HWND caption = GetWindow(hint, GW_HWNDPREV);
    wchar_t captionText[64] = {};
    GetWindowTextW(caption, captionText, 64);
    wchar_t className[16] = {};
    GetClassNameW(caption, className, 16);
    EXPECT_STREQ(className, L"Static");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(captionText)), u"Hint:");

    HWND close = GetDlgItem(dialog, control::closeButton);
    HWND update = GetDlgItem(dialog, control::updateButton);
    // Tab moves close, then update, then the hint box, and wraps back to close.
    EXPECT_EQ(GetNextDlgTabItem(dialog, close, FALSE), update);
    EXPECT_EQ(GetNextDlgTabItem(dialog, update, FALSE), hint);
    EXPECT_EQ(GetNextDlgTabItem(dialog, hint, FALSE), close);

    // Delivering the events already queued here includes the first status announcement, made
    // before the unit is removed.
    deliverEvents();
    sim.unplug(unitPath);
    deviceChange(DBT_DEVICEREMOVECOMPLETE, unitPath);
    deliverEvents();
    ASSERT_EQ(announced.size(), 2u) << "the first status, then the removal";
    EXPECT_EQ(announced[0], hint);
    EXPECT_EQ(announced[1], hint);
    UnhookWinEvent(hook);
}
