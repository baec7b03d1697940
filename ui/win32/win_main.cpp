// Entry of the Windows program: the system's HID transport behind the program's one dialog.
#include <windows.h>

#include "link/win32/win32_hid_transport.h"
#include "ui/win32/updater_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    static Win32HidTransport transport;
    return runUpdaterProgram(instance, transport);
}
