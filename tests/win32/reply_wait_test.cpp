// The Windows transport's reply wait serves the window: a message that another thread sends to
// a window of the waiting thread is answered during the wait, and the reply that comes after
// it is still taken. A message pipe stands in for the unit.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "link/keep_alive.h"
#include "link/win32/win32_hid_transport.h"
#include "ui/win32/win32_window.h"

namespace {

using Steady = std::chrono::steady_clock;

bool answeredWhileServing = false;

LRESULT CALLBACK notingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) answeredWhileServing = servingWindowFromWait();
    return DefWindowProcW(window, message, wParam, lParam);
}

// Sends WM_APP to the waiting thread's window, then has the unit answer.
struct UnitAfterMessage {
    HWND window;
    HANDLE unitEnd;
    BOOL sent = FALSE;
    Steady::time_point sentAt{};
    Steady::time_point answeredAt{};
    static DWORD WINAPI run(void* self) {
        auto* unit = static_cast<UnitAfterMessage*>(self);
        DWORD_PTR result = 0;
        unit->sentAt = Steady::now();
        unit->sent = SendMessageTimeoutW(unit->window, WM_APP, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
        unit->answeredAt = Steady::now();
        const std::uint8_t reply[60] = {2, 0x13, 0x00, 0x01};
        DWORD written = 0;
        WriteFile(unit->unitEnd, reply, sizeof reply, &written, nullptr);
        return 0;
    }
};

TEST(ReplyWaitTest, AMessageSentDuringTheWaitIsAnsweredAndTheReplyStillTaken) {
    const std::wstring pipeName = L"\\\\.\\pipe\\miralo60-reply-wait-" + std::to_wstring(GetCurrentProcessId());
    HANDLE unitEnd = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX,
                                      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(unitEnd, INVALID_HANDLE_VALUE);
    // Longer than any run of this test needs: without the serving, the read would run out.
    Win32HidTransport transport(5000);
    const DeviceHandle handle = transport.open(std::u16string(pipeName.begin(), pipeName.end()));
    ASSERT_NE(handle, invalidDeviceHandle) << transport.lastError();

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = notingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MiraloReplyWaitTestWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    Win32WindowKeeper keeper;
    useWindowKeeper(&keeper);

    UnitAfterMessage unit{window, unitEnd};
    HANDLE thread = CreateThread(nullptr, 0, UnitAfterMessage::run, &unit, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    std::uint8_t frame[60] = {};
    const bool read = transport.readReport(handle, frame, sizeof frame);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    useWindowKeeper(nullptr);

    EXPECT_TRUE(unit.sent) << "the window answered during the wait";
    EXPECT_TRUE(answeredWhileServing);
    ASSERT_TRUE(read) << transport.lastError();
    EXPECT_EQ(frame[1], 0x13);
    EXPECT_EQ(frame[3], 0x01);
    std::printf("a message sent during the reply wait was answered after %.2f ms\n",
                std::chrono::duration<double, std::milli>(unit.answeredAt - unit.sentAt).count());

    DestroyWindow(window);
    transport.close(handle);
    CloseHandle(unitEnd);
}

}  // namespace
