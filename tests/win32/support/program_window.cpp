/*
 * Finds a process's windows by enumerating every top-level window and keeping those of that
 * process that are visible and pass a predicate, and reads control text by messages. mainDialogOf,
 * boxOf, progressWindowOf and visibleWindowsOf all go through searchWindows, which gives the first
 * match and the count. waitUntil keeps this thread's messages flowing while it polls.
 */
#include "tests/win32/support/program_window.h"

#include <commctrl.h>

#include <vector>

namespace {

// Carries one enumeration's filter and results through EnumWindows' LPARAM; found keeps the first
// match in enumeration order and count counts all matches.
struct Search {
    DWORD processId;
    std::function<bool(HWND)> wanted;
    HWND found = nullptr;
    int count = 0;
};

BOOL CALLBACK visitTopLevel(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Returning TRUE even after a match keeps the enumeration going, so count covers every
    // matching window.
    if (owner != search->processId || !IsWindowVisible(window) || !search->wanted(window)) return TRUE;
    ++search->count;
    if (search->found == nullptr) search->found = window;
    return TRUE;
}

Search searchWindows(DWORD processId, std::function<bool(HWND)> wanted) {
    Search search{processId, std::move(wanted)};
    EnumWindows(visitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search;
}

bool hasClass(HWND window, const wchar_t* className) {
    wchar_t actual[64] = {};
    GetClassNameW(window, actual, 64);
    return lstrcmpiW(actual, className) == 0;
}

}  // namespace

bool waitUntil(const std::function<bool()>& holds, DWORD ms, DWORD pollMs) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        if (holds()) return true;
        if (GetTickCount64() >= deadline) return false;
        // Sleeps up to pollMs or until input arrives, then drains the queue, so messages for this
        // thread's windows are handled while waiting.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, pollMs, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

HWND mainDialogOf(DWORD processId) {
    return searchWindows(
               processId,
               [](HWND window) { return hasClass(window, L"#32770") && GetWindow(window, GW_OWNER) == nullptr; })
        .found;
}

HWND boxOf(DWORD processId, HWND dialog) {
    return searchWindows(
               processId,
               [dialog](HWND window) { return hasClass(window, L"#32770") && GetWindow(window, GW_OWNER) == dialog; })
        .found;
}

HWND progressWindowOf(DWORD processId) {
    return searchWindows(processId, [](HWND window) { return hasClass(window, PROGRESS_CLASSW); }).found;
}

int visibleWindowsOf(DWORD processId) {
    return searchWindows(processId, [](HWND) { return true; }).count;
}

std::u16string windowText(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // The one extra wide character leaves room for the terminator WM_GETTEXT writes; the result
    // ends at the first null, since the copied text may be shorter than the reported length.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(buffer.data()));
    return std::u16string(buffer.data(), buffer.data() + lstrlenW(buffer.data()));
}

std::u16string controlText(HWND dialog, int controlId) { return windowText(GetDlgItem(dialog, controlId)); }

std::u16string message(MessageId id) {
    char16_t buffer[messageBufferSize];
    loadMessage(id, buffer, messageBufferSize);
    return buffer;
}
