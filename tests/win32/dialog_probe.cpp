// Starts Miralo60Updater.exe, reads its main dialog from outside through the window itself
// (FindWindowW, GetDlgItem, WM_GETTEXT, IsWindowEnabled) and as assistive technology does
// (the caption that names the hint box, the tab order, the announcement of the first status),
// optionally saves a picture of it, then ends it the way the user would (Escape, the Close button or the window's close
// command) and checks that it exits with 0. Exit code 0 only when every check holds.
//
//   dialog_probe <updater.exe> <english|german> <escape|close|syscommand> [picture.bmp]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "resources/catalogue.h"
#include "resources/dialog_template.h"
#include "ui/dialog/control_ids.h"

namespace {

constexpr DWORD startWaitMs = 30000;
constexpr DWORD exitWaitMs = 30000;
const wchar_t dialogClass[] = L"#32770";
const wchar_t expectedTitle[] = L"ZELMARIN MIRALO 60 Firmware Updater 2.0 ";

int failures = 0;

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
constexpr DWORD EVENT_OBJECT_LIVEREGIONCHANGED = 0x8019;
#endif

// Controls that told assistive technology their text changed, in order (window events from the
// updater's process, received while this thread pumps its messages).
std::vector<HWND> announcedControls;

void CALLBACK onWinEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_CLIENT && child == CHILDID_SELF) announcedControls.push_back(window);
}

// Waits on the updater for at most `ms`, delivering this thread's messages (and so the window
// events) meanwhile; true when the updater has ended.
bool pumpWhileWaiting(HANDLE updater, DWORD ms) {
    const DWORD result = MsgWaitForMultipleObjects(1, &updater, FALSE, ms, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return result == WAIT_OBJECT_0;
}

std::u16string fromWide(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string printable(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c == u'\r')
            out += "\\r";
        else if (c == u'\n')
            out += "\\n";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else {
            char code[12];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

void check(bool holds, const char* what) {
    std::printf("%s %s\n", holds ? "ok  " : "FAIL", what);
    if (!holds) ++failures;
}

void checkText(const std::u16string& actual, const std::u16string& expected, const char* what) {
    check(actual == expected, what);
    if (actual != expected)
        std::printf("     expected \"%s\"\n     actual   \"%s\"\n", printable(expected).c_str(),
                    printable(actual).c_str());
}

// WM_GETTEXT rather than GetWindowTextW: across processes GetWindowTextW gives only the
// window's caption and not the text an edit control holds.
std::u16string textOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(buffer.data()));
    return fromWide(buffer.data());
}

std::u16string message(MessageId id) {
    char16_t buffer[messageBufferSize];
    loadMessage(id, buffer, messageBufferSize);
    return buffer;
}

const char16_t* templateText(int id, Language language) {
    for (int i = 0; i < mainDialogTemplate.controlCount; ++i) {
        const DialogControlTemplate& control = mainDialogTemplate.controls[i];
        if (control.id == id) return language == Language::German ? control.textGerman : control.textEnglish;
    }
    return u"";
}

// What the dialog shows at start when no programming unit is present (Wine's own virtual
// mouse and keyboard are the only HID interfaces).
void checkNoUnitDialog(HWND dialog, Language language) {
    checkText(textOf(dialog), fromWide(expectedTitle), "window title");
    checkText(textOf(GetDlgItem(dialog, control::unitLabel)), message(msg::unitLabel), "unit label");
    checkText(textOf(GetDlgItem(dialog, control::bootloaderLabel)), message(msg::bootloaderLabel), "bootloader label");
    checkText(textOf(GetDlgItem(dialog, control::escLabel)), message(msg::escLabel), "ESC label");
    checkText(textOf(GetDlgItem(dialog, control::hintBox)),
              message(msg::noUnit) + u"\r\n\r\n" + message(msg::instructions),
              "hint box: no unit, then the instructions");
    for (int id : {control::unitVersionField, control::bootloaderVersionField, control::escVersionField})
        checkText(textOf(GetDlgItem(dialog, id)), u"0.0.0", "version field reads 0.0.0");
    for (int id : {control::unitVersionField, control::bootloaderVersionField, control::escVersionField,
                   control::unitLabel, control::bootloaderLabel, control::escLabel})
        check(!IsWindowEnabled(GetDlgItem(dialog, id)), "version field or label greyed");
    check(!IsWindowEnabled(GetDlgItem(dialog, control::updateButton)), "Update disabled");
    check(IsWindowEnabled(GetDlgItem(dialog, control::closeButton)), "Close enabled");
    checkText(textOf(GetDlgItem(dialog, control::closeButton)), templateText(control::closeButton, language),
              "Close button text");
    GUITHREADINFO focus{};
    focus.cbSize = sizeof(focus);
    check(GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &focus) &&
              focus.hwndFocus == GetDlgItem(dialog, control::closeButton),
          "Close holds the keyboard focus");
    checkText(textOf(GetDlgItem(dialog, control::versionGroupBox)), templateText(control::versionGroupBox, language),
              "version group box text");
}

// What a screen reader meets: the hint box named by its caption and reached with Tab after
// the buttons (Update is disabled here, so after Close), its first status announced.
void checkForAssistiveTechnology(HWND dialog, Language language, HANDLE updater) {
    HWND hint = GetDlgItem(dialog, control::hintBox);
    HWND close = GetDlgItem(dialog, control::closeButton);
    // Screen readers name an edit control by the static text just before it in the z-order.
    HWND before = GetWindow(hint, GW_HWNDPREV);
    wchar_t className[16] = {};
    GetClassNameW(before, className, 16);
    check(std::wstring(className) == L"Static", "a static text just before the hint box");
    checkText(textOf(before), templateText(control::hintCaption, language), "hint box named by its caption");
    check((GetWindowLongW(hint, GWL_STYLE) & WS_TABSTOP) != 0, "hint box is a tab stop");
    check(GetNextDlgTabItem(dialog, close, FALSE) == hint, "Tab goes from Close to the hint box");
    check(GetNextDlgTabItem(dialog, hint, FALSE) == close, "and from the hint box back to Close");
    pumpWhileWaiting(updater, 200);
    check(!announcedControls.empty() && announcedControls.back() == hint, "the first status announced by the hint box");
}

// A 24-bit bottom-up .bmp of the dialog as the screen shows it.
bool savePicture(HWND dialog, const wchar_t* path) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, previous);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<std::size_t>(rowBytes) * height);
    const int rows =
        GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (rows != height) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    info.biSizeImage = static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(path, L"wb");
    if (out == nullptr) return false;
    bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
                   std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    return std::fclose(out) == 0 && written;
}

// Tells what the updater shows instead, when its dialog is not found.
void listWindowsOf(DWORD processId) {
    struct Search {
        DWORD processId;
    } search{processId};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != reinterpret_cast<Search*>(parameter)->processId) return TRUE;
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            std::printf("     window of the updater: class \"%s\" title \"%s\" %s\n",
                        printable(fromWide(className)).c_str(), printable(textOf(window)).c_str(),
                        IsWindowVisible(window) ? "visible" : "hidden");
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
}

// The dialog shows only after its first evaluation. Wine reports the new process idle too
// early to go by, so this looks for the visible dialog each time the updater's state may have
// changed, for at most startWaitMs, and gives up at once if the updater ends.
HWND waitForDialog(HANDLE updater) {
    const ULONGLONG deadline = GetTickCount64() + startWaitMs;
    while (GetTickCount64() < deadline) {
        HWND dialog = FindWindowW(dialogClass, expectedTitle);
        if (dialog != nullptr && IsWindowVisible(dialog)) {
            // Let the updater finish what it is handling before its controls are read.
            WaitForInputIdle(updater, startWaitMs);
            SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_BLOCK, startWaitMs, nullptr);
            return dialog;
        }
        if (pumpWhileWaiting(updater, 20)) return nullptr;
    }
    return nullptr;
}

bool endTheDialog(HWND dialog, const std::wstring& how) {
    HWND closeButton = GetDlgItem(dialog, control::closeButton);
    if (how == L"escape") {
        // The dialog's own loop turns Escape on any of its controls into command 2.
        return PostMessageW(closeButton, WM_KEYDOWN, VK_ESCAPE, 1) && PostMessageW(closeButton, WM_KEYUP, VK_ESCAPE, 1);
    }
    if (how == L"close") return PostMessageW(closeButton, BM_CLICK, 0, 0);
    if (how == L"syscommand") return PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: dialog_probe <updater.exe> <english|german> <escape|close|syscommand> [picture.bmp]\n");
        return 2;
    }
    const Language language = std::wstring(argv[2]) == L"german" ? Language::German : Language::English;
    useLanguage(language);

    // Out of context: the events come to this thread's message queue.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                                         onWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
    check(hook != nullptr, "window events can be followed");

    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("FAIL cannot start the updater (error %lu)\n", GetLastError());
        return 1;
    }
    HWND dialog = waitForDialog(process.hProcess);
    check(dialog != nullptr, "main dialog found by its title");
    if (dialog == nullptr) listWindowsOf(process.dwProcessId);
    if (dialog != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(dialog, &owner);
        check(owner == process.dwProcessId, "the dialog belongs to the started updater");
        check(IsWindowVisible(dialog), "main dialog visible");
        checkNoUnitDialog(dialog, language);
        checkForAssistiveTechnology(dialog, language, process.hProcess);
        if (argc > 4) check(savePicture(dialog, argv[4]), "picture of the dialog saved");
        check(endTheDialog(dialog, argv[3]), "close request posted");
    }
    const bool ended = WaitForSingleObject(process.hProcess, exitWaitMs) == WAIT_OBJECT_0;
    check(ended, "updater ended");
    if (!ended) TerminateProcess(process.hProcess, 99);
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    std::printf("updater exit code %lu\n", exitCode);
    check(exitCode == 0, "exit code 0");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (hook != nullptr) UnhookWinEvent(hook);
    std::printf("%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
