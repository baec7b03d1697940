// The Win32 main dialog from the program's own template 110 with a simulated programming unit
// behind the transport, the Win32 window keeper installed as the program installs it, and
// every message box answered as soon as it shows.
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "resources/catalogue.h"
#include "sim/sim_transport.h"
#include "ui/win32/win32_window.h"

// A TUNE-CUBE's interface path as Windows lists it.
extern const std::u16string simulatedUnitPath;

std::u16string message(MessageId id);
// A failure box's text: the step's failure text, then the error line with the result and the
// last error.
std::u16string failureBoxText(MessageId step, std::int32_t result, std::uint32_t lastError);
std::u16string controlText(HWND dialog, int id);
// The progress window of this thread; tests running in parallel have their own on the desktop.
HWND ourProgressWindow();
// A device-interface broadcast as the system sends it with WM_DEVICECHANGE.
std::vector<std::uint8_t> deviceBroadcast(const std::u16string& path);

// Answers every message box as soon as it is activated (Yes where it asks, otherwise OK) and
// keeps its text; counts the progress windows made.
struct BoxAnswerer {
    static inline HHOOK hook = nullptr;
    static inline std::vector<std::u16string> boxTexts;
    static inline std::vector<bool> progressShownWithBox;
    static inline int progressWindowsCreated = 0;

    static void install();
    static void remove();
    static LRESULT CALLBACK onCbt(int code, WPARAM wParam, LPARAM lParam);
};

// The simulated unit's transport, with a hook at the start of every read: the place where a
// real transport waits for the reply.
class ReplyWaitSimTransport : public SimTransport {
public:
    std::function<void()> duringReplyWait;
    bool readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) override;
};

class Win32DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates the dialog from template 110; WM_INITDIALOG runs the first evaluation.
    void openDialog();
    INT_PTR deviceChange(WPARAM event, const std::u16string& path);
    bool enabled(int id);
    // The Update button's command, as a click sends it.
    void pressUpdate();

    ReplyWaitSimTransport sim;
    ScopedHidTransport transportInUse{sim};
    Win32WindowPort window;
    Win32WindowKeeper keeper;
    HWND dialog = nullptr;
};
