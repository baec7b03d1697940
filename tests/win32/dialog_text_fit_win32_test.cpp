// Every text of the main dialog shows whole in the dialog's own font: the dialog opened from
// the program's template with its dialog procedure, each text any control shows put into it and
// measured as the control draws it. scripts/test-windows.sh runs it again in German and at
// 120 dpi, and says so through MIRALO_EXPECTED_LANGUAGE and MIRALO_EXPECTED_DPI.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/dialog_template.h"
#include "sim/counting_clock.h"
#include "tests/win32/support/dialog_fixture.h"
#include "ui/dialog/dialog_fit.h"
#include "ui/win32/dialog_fit_win32.h"
#include "ui/win32/win32_window.h"

namespace {

class DialogTextFitWin32Test : public Win32DialogTest {
protected:
    CountingClock clock;
    ScopedClock clockInUse{clock};
};

TEST_F(DialogTextFitWin32Test, EveryTextFitsItsControlInTheDialogFont) {
    openDialog();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const Language language = win32DialogLanguage();
    if (const char* expected = std::getenv("MIRALO_EXPECTED_DPI")) {
        EXPECT_EQ(dpi, std::atoi(expected));
    }
    if (const char* expected = std::getenv("MIRALO_EXPECTED_LANGUAGE")) {
        EXPECT_EQ(language == Language::German ? "de" : "en", std::string(expected));
    }

    int texts = 0;
    for (const FixedText& fixed : mainDialogFixedTexts(language)) {
        HWND control = GetDlgItem(dialog, fixed.controlId);
        ASSERT_NE(control, nullptr) << fixed.controlId;
        SetWindowTextW(control, reinterpret_cast<const wchar_t*>(fixed.text.c_str()));
        RECT client{};
        GetClientRect(control, &client);
        const int needed = win32TextWidth(control, fixed.text.c_str());
        EXPECT_LE(needed, client.right - win32TextInset(control))
            << "control " << fixed.controlId << " cuts text " << texts << " at " << dpi << " dpi";
        ++texts;
    }
    EXPECT_GE(texts, 14);

    // Grown or not, the whole dialog stays on a 1024 x 768 screen.
    RECT outer{};
    GetWindowRect(dialog, &outer);
    EXPECT_LE(outer.right - outer.left, 1024);
    EXPECT_LE(outer.bottom - outer.top, 768);
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_GE(client.right, scaledDialogPixelsX(mainDialogTemplate.width, units.right, dialogScaleUnit));
    std::printf("dialog at %d dpi: client %ld x %ld, base units %ld x %ld\n", dpi, client.right, client.bottom,
                units.right, units.bottom);
}

}  // namespace
