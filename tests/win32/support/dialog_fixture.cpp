/*
 * Shared helpers for the Win32 dialog tests. They read control and catalogue texts, find this
 * thread's progress window and build device broadcasts. A thread-local CBT hook answers message
 * boxes and records what showed. The fixture installs the hook, window port and window keeper
 * before a dialog exists, and undoes them around destroying it.
 */
#include "tests/win32/support/dialog_fixture.h"

// clang-format off
#include <commctrl.h>
#include <dbt.h>
// clang-format on

#include <cstddef>
#include <cstring>

#include "link/keep_alive.h"
#include "link/unit_connection.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"

const std::u16string simulatedUnitPath =
    u"\\\\?\\HID#VID_2F5A&PID_0002#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

std::u16string message(MessageId id) {
    char16_t buffer[messageBufferSize];
    loadMessage(id, buffer, messageBufferSize);
    return buffer;
}

// The result is passed as unsigned, so -1 reaches the format as 4294967295.
std::u16string failureBoxText(MessageId step, std::int32_t result, std::uint32_t lastError) {
    char16_t format[messageBufferSize];
    char16_t line[messageBufferSize];
    loadMessage(msg::errorCodeLine, format, messageBufferSize);
    formatMessageText(line, messageBufferSize, format, static_cast<std::uint32_t>(result), lastError);
    return message(step) + u"\r\n" + line;
}

// The zeroed buffer gives an empty string for a missing control; wchar_t and char16_t are both
// 16-bit here, which makes the cast sound.
std::u16string controlText(HWND dialog, int id) {
    wchar_t buffer[messageBufferSize] = {};
    GetDlgItemTextW(dialog, id, buffer, messageBufferSize);
    return reinterpret_cast<const char16_t*>(buffer);
}

// Enumerates only this thread's top-level windows; returning FALSE stops at the first progress
// window, whose handle goes back through the LPARAM pointer. Null when there is none.
HWND ourProgressWindow() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t className[32] = {};
            GetClassNameW(window, className, 32);
            if (std::wcscmp(className, PROGRESS_CLASSW) != 0) return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<std::uint8_t> deviceBroadcast(const std::u16string& path) {
    // Size is the header up to dbcc_name plus the path and its terminator in 2-byte units: a
    // 10-character path adds 22 bytes. The zero fill leaves the other header fields 0.
    std::vector<std::uint8_t> bytes(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * 2, 0);
    auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    header->dbcc_size = static_cast<DWORD>(bytes.size());
    header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::memcpy(header->dbcc_name, path.c_str(), (path.size() + 1) * 2);
    return bytes;
}

// Recordings from an earlier test are cleared before hooking; the hook watches this thread only.
void BoxAnswerer::install() {
    boxTexts.clear();
    progressShownWithBox.clear();
    progressWindowsCreated = 0;
    hook = SetWindowsHookExW(WH_CBT, onCbt, nullptr, GetCurrentThreadId());
}

void BoxAnswerer::remove() {
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    hook = nullptr;
}

LRESULT CALLBACK BoxAnswerer::onCbt(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        // "#32770" is the system dialog class that message boxes use; the main dialog is excluded
        // by its handle.
        if (window != mainDialogWindow && std::wcscmp(className, L"#32770") == 0) {
            boxTexts.push_back(controlText(window, 0xFFFF));  // the box's text control
            // Records whether a progress window exists at the moment the box activates.
            progressShownWithBox.push_back(ourProgressWindow() != nullptr);
            const int answer = GetDlgItem(window, IDYES) != nullptr ? IDYES : IDOK;
            // The click is queued for the box rather than handled inside the hook.
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        }
    } else if (code == HCBT_CREATEWND) {
        const CBT_CREATEWNDW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
        const wchar_t* className = create->lpcs->lpszClass;
        // A class given as an atom cannot be compared as text, so it is skipped; child progress
        // bars inside dialogs are not counted.
        if (!IS_INTRESOURCE(className) && std::wcscmp(className, PROGRESS_CLASSW) == 0 &&
            !(create->lpcs->style & WS_CHILD))
            ++progressWindowsCreated;
    }
    // Every event goes on down the hook chain.
    return CallNextHookEx(hook, code, wParam, lParam);
}

bool ReplyWaitSimTransport::readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) {
    // Runs before the simulated read, where a real transport would block.
    if (duringReplyWait) duringReplyWait();
    return SimTransport::readReport(handle, report, length);
}

void Win32DialogTest::SetUp() {
    // Registers the common control classes, the progress class among them.
    InitCommonControls();
    programInstance = GetModuleHandleW(nullptr);
    emptyConnection(unitConnection);
    BoxAnswerer::install();
    // Without the hook, boxes would block the test thread, so SetUp stops here.
    ASSERT_NE(BoxAnswerer::hook, nullptr);
    useWindowPort(&window);
    useWindowKeeper(&keeper);
}

void Win32DialogTest::TearDown() {
    // The dialog goes without its Close: the held unit's retry, which outlives a dialog, too.
    forgetHeldUnit();
    useWindowKeeper(nullptr);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    BoxAnswerer::remove();
    resetConnection(unitConnection);
    useWindowPort(nullptr);
}

void Win32DialogTest::openDialog() {
    // The asserts require that the dialog procedure has set mainDialogWindow to this dialog during
    // creation.
    dialog = CreateDialogParamW(programInstance, MAKEINTRESOURCEW(110), nullptr, mainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog, mainDialogWindow);
}

INT_PTR Win32DialogTest::deviceChange(WPARAM event, const std::u16string& path) {
    std::vector<std::uint8_t> header = deviceBroadcast(path);
    // The procedure is called directly, so the broadcast buffer only has to live for this call.
    return mainDialogProc(dialog, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(header.data()));
}

bool Win32DialogTest::enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void Win32DialogTest::pressUpdate() {
    // SendMessageW returns only after the command's handling, so the whole update has run by then.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control::updateButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control::updateButton)));
}
