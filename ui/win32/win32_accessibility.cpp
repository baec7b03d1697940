// What assistive technology needs from the Win32 dialog beyond its controls: the hint box
// named by its caption, and statuses announced without the focus moving.
// clang-format off
#include <windows.h>
#include <oleauto.h>
#include <uiautomationcore.h>
// clang-format on

#include <string>

#include "ui/dialog/control_ids.h"
#include "ui/win32/win32_window.h"

namespace {

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
constexpr DWORD EVENT_OBJECT_LIVEREGIONCHANGED = 0x8019;
#endif

// UI Automation's notification exists from Windows 10 (1709) on; looked up at run time so that
// the program still starts where it does not, and imports no further DLL.
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
using AllocString = BSTR(WINAPI*)(const OLECHAR*);
using FreeString = void(WINAPI*)(BSTR);

constexpr int notificationKindOther = 4;             // NotificationKind_Other
constexpr int notificationProcessingMostRecent = 3;  // NotificationProcessing_MostRecent

template <typename Function>
Function entry(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module == nullptr ? nullptr
                             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool raiseUiaNotification(HWND control, const wchar_t* text) {
    static const auto hostProvider = entry<HostProviderFromHwnd>(L"uiautomationcore.dll", "UiaHostProviderFromHwnd");
    static const auto raise = entry<RaiseNotificationEvent>(L"uiautomationcore.dll", "UiaRaiseNotificationEvent");
    static const auto allocString = entry<AllocString>(L"oleaut32.dll", "SysAllocString");
    static const auto freeString = entry<FreeString>(L"oleaut32.dll", "SysFreeString");
    if (hostProvider == nullptr || raise == nullptr || allocString == nullptr || freeString == nullptr) return false;
    IRawElementProviderSimple* provider = nullptr;
    if (FAILED(hostProvider(control, &provider)) || provider == nullptr) return false;
    BSTR said = allocString(text);
    BSTR activity = allocString(L"status");
    const HRESULT result = raise(provider, notificationKindOther, notificationProcessingMostRecent, said, activity);
    freeString(activity);
    freeString(said);
    provider->Release();
    return SUCCEEDED(result);
}

}  // namespace

void nameHintBoxByItsCaption(HWND dialog) {
    // A screen reader names an edit control by the static text just before it in the dialog's
    // z-order; the template puts the caption after the box. Moving the caption, which is no tab
    // stop, leaves the tab order as it is.
    HWND hint = GetDlgItem(dialog, control::hintBox);
    HWND caption = hint != nullptr ? GetWindow(hint, GW_HWNDNEXT) : nullptr;
    HWND before = hint != nullptr ? GetWindow(hint, GW_HWNDPREV) : nullptr;
    if (caption == nullptr || before == nullptr) return;
    SetWindowPos(caption, before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void Win32WindowPort::announceControlText(int controlId) {
    HWND control = GetDlgItem(mainDialogWindow, controlId);
    if (control == nullptr) return;
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    // Where UI Automation cannot say the text itself, the control tells that its text changed.
    if (!raiseUiaNotification(control, text.c_str()))
        NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, control, OBJID_CLIENT, CHILDID_SELF);
}
