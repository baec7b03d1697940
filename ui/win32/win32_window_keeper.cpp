#include "ui/win32/win32_window.h"

bool isUserInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_INPUT ||
           message == WM_IME_CHAR || message == WM_IME_KEYDOWN || message == WM_IME_KEYUP || message == WM_GESTURE ||
           // Touch, then the pointer messages of pens, fingers and mice.
           (message >= WM_TOUCH && message <= WM_POINTERROUTEDRELEASED);
}

void discardQueuedInput() {
    MSG message;
    const UINT ranges[][2] = {{WM_KEYFIRST, WM_KEYLAST},
                              {WM_MOUSEFIRST, WM_MOUSELAST},
                              {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
                              {WM_INPUT, WM_INPUT},
                              {WM_TOUCH, WM_POINTERROUTEDRELEASED}};
    for (const auto& range : ranges) {
        while (PeekMessageW(&message, nullptr, range[0], range[1], PM_REMOVE)) {
        }
    }
}

void Win32WindowKeeper::serveWindowSystem() {
    // Taking messages is what tells the system the window is alive; sent messages (liveness
    // checks, device notifications) are delivered by PeekMessageW itself.
    MSG message;
    bool quitSeen = false;
    WPARAM quitCode = 0;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the loop that will end on it, once the work in hand has returned.
            quitSeen = true;
            quitCode = message.wParam;
            continue;
        }
        // Clicks and keys meant for the dialog or the progress window must not act now, nor
        // be kept to act after the update: they are dropped.
        if (isUserInputMessage(message.message)) continue;
        DispatchMessageW(&message);
    }
    if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
}
