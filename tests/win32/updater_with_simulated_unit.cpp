// The Windows program as it runs (runUpdaterProgram: one window per session, the session hold,
// the dialog) with a simulated TUNE-CUBE in place of the system's HID transport, for the tests
// that drive the program from a second process: Wine has no programming unit. The unit is
// claimed through the real named mutex and every touch of it is noted (NotedClaimingTransport);
// the pauses are the real ones.
//
//   updater_with_simulated_unit <unit path> <notes file>
#include <windows.h>

#include "sim/sim_transport.h"
#include "tests/win32/support/noted_claiming_transport.h"
#include "ui/win32/updater_program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3) return 2;
    const std::wstring unitPath(argv[1]);
    const std::wstring notesFile(argv[2]);
    LocalFree(argv);

    static SimTransport simulation;
    simulation.logReports = false;
    simulation.addUnit(std::u16string(unitPath.begin(), unitPath.end()));
    static NotedClaimingTransport transport(simulation, notesFile);
    return runUpdaterProgram(instance, transport);
}
