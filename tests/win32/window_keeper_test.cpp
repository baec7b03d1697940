// The Win32 window keeper on a window of the test's own: user input posted to it is dropped,
// everything else reaches it in order, messages sent from another thread are delivered while
// the keeper serves, and a quit request survives the serving.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "link/keep_alive.h"
#include "ui/win32/win32_window.h"

namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    bool whileServing;
};

// A hidden window that notes every message its procedure receives.
class NotingWindow {
public:
    NotingWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"MiraloKeeperTestWindow";
        RegisterClassW(&windowClass);
        handle = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        received().clear();
    }
    ~NotingWindow() { DestroyWindow(handle); }

    static std::vector<Received>& received() {
        static std::vector<Received> messages;
        return messages;
    }
    // The messages that came through the queue or from another thread, without the window's
    // own housekeeping that creating it brings.
    static std::vector<UINT> receivedAmong(const std::vector<UINT>& watched) {
        std::vector<UINT> seen;
        for (const Received& r : received())
            for (UINT w : watched)
                if (r.message == w) seen.push_back(r.message);
        return seen;
    }

    HWND handle = nullptr;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        received().push_back({message, wParam, servingWindowFromWait()});
        if (message == WM_CLOSE || message == WM_SYSCOMMAND) return 0;  // stays for the next case
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

class WindowKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { useWindowKeeper(&keeper); }
    void TearDown() override { useWindowKeeper(nullptr); }

    Win32WindowKeeper keeper;
    NotingWindow window;
};

TEST_F(WindowKeeperTest, UserInputIsDroppedAndWhatFollowsItStillArrives) {
    const UINT input[] = {
        WM_KEYDOWN,       WM_KEYUP,         WM_CHAR,
        WM_SYSKEYDOWN,    WM_SYSCHAR,       WM_UNICHAR,
        WM_MOUSEMOVE,     WM_LBUTTONDOWN,   WM_LBUTTONUP,
        WM_RBUTTONDOWN,   WM_LBUTTONDBLCLK, WM_MOUSEWHEEL,
        WM_MOUSEHWHEEL,   WM_XBUTTONDOWN,   WM_NCMOUSEMOVE,
        WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,   WM_NCXBUTTONDBLCLK,
        WM_INPUT,         WM_TOUCH,         WM_GESTURE,
        WM_POINTERDOWN,   WM_POINTERUPDATE, WM_POINTERUP,
        WM_POINTERWHEEL,  WM_NCPOINTERDOWN, WM_POINTERROUTEDRELEASED,
        WM_IME_CHAR,      WM_IME_KEYDOWN,   WM_IME_KEYUP,
    };
    for (UINT message : input) {
        SCOPED_TRACE(message);
        NotingWindow::received().clear();
        ASSERT_TRUE(PostMessageW(window.handle, message, 0, 0));
        ASSERT_TRUE(PostMessageW(window.handle, WM_APP, 1, 0));
        keepWindowAlive();
        EXPECT_EQ(NotingWindow::receivedAmong({message, WM_APP}), std::vector<UINT>{WM_APP});
        MSG left;
        EXPECT_FALSE(PeekMessageW(&left, window.handle, 0, 0, PM_NOREMOVE)) << "nothing stays queued for later";
    }
}

TEST_F(WindowKeeperTest, EverythingButInputIsDispatchedInOrderWhileServing) {
    // Commands and close requests too: the window they reach decides what to do with them.
    const UINT passing[] = {WM_NULL,       WM_TIMER,    WM_COMMAND, WM_CLOSE,       WM_SYSCOMMAND,
                            WM_MOUSELEAVE, WM_USER + 7, WM_APP + 3, WM_DEVICECHANGE};
    for (UINT message : passing) ASSERT_TRUE(PostMessageW(window.handle, message, 5, 0));
    keepWindowAlive();
    const std::vector<UINT> watched(std::begin(passing), std::end(passing));
    EXPECT_EQ(NotingWindow::receivedAmong(watched), watched);
    for (const Received& r : NotingWindow::received()) {
        if (r.wParam == 5) {
            EXPECT_TRUE(r.whileServing) << r.message;
        }
    }
    EXPECT_FALSE(servingWindowFromWait());
}

TEST_F(WindowKeeperTest, AQuitRequestIsPutBackForTheLoopThatEndsOnIt) {
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageW(window.handle, WM_APP, 0, 0));
    keepWindowAlive();
    keepWindowAlive();  // a second serving neither spins on it nor loses it
    EXPECT_EQ(NotingWindow::receivedAmong({WM_APP}).size(), 1u);
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(quit.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(quit.wParam, 7u);
}

// Another thread sends one message and reports what came back.
struct Sender {
    HWND target;
    UINT message;
    BOOL answered = FALSE;
    DWORD_PTR result = 0;
    static DWORD WINAPI run(void* self) {
        auto* sender = static_cast<Sender*>(self);
        sender->answered =
            SendMessageTimeoutW(sender->target, sender->message, 0, 0, SMTO_NORMAL, 10000, &sender->result) != 0;
        return 0;
    }
};

TEST_F(WindowKeeperTest, AMessageSentFromAnotherThreadIsAnsweredWhileServing) {
    Sender sender{window.handle, WM_NULL};
    HANDLE thread = CreateThread(nullptr, 0, Sender::run, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // As a wait does: serve, and wake when a message arrives, until the sender has its answer.
    do keepWindowAlive();
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1);
    CloseHandle(thread);
    EXPECT_TRUE(sender.answered);
    const std::vector<Received>& received = NotingWindow::received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().message, static_cast<UINT>(WM_NULL));
    EXPECT_TRUE(received.back().whileServing);
}

}  // namespace
