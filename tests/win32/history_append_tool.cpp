// A second program for the history tests: appends to the history through the program's own
// append, as another copy of the program would.
//
//   history_append_tool <file> <program> <count> <keep> [<start event> <refused notes>]
//       appends lines 1 to <count> of <program>, keeping the newest <keep>; with a start event,
//       only once it is set, so that two of them append at once, and notes the number of each
//       line whose append was refused (another program held the history too long) in the notes.
//
// Exit code 0 every line appended, 1 some refused, 3 wrong arguments.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/win32/support/history_test_line.h"
#include "update/history/history_file.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr,
                     "usage: history_append_tool <file> <program> <count> <keep> [<start event> <refused notes>]\n");
        return 3;
    }
    const std::wstring programW(argv[2]);
    const std::string program(programW.begin(), programW.end());
    const int count = _wtoi(argv[3]);
    const int keep = _wtoi(argv[4]);
    if (argc == 7) {
        HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, argv[5]);
        if (start == nullptr) return 3;
        WaitForSingleObject(start, INFINITE);
        CloseHandle(start);
    }
    std::string refused;
    for (int n = 1; n <= count; ++n) {
        if (!appendHistoryLine(argv[1], historyTestLine(program, n), static_cast<std::size_t>(keep)))
            refused += std::to_string(n) + "\n";
    }
    if (argc == 7) std::ofstream(argv[6], std::ios::binary) << refused;
    std::printf("history_append_tool: %s appended lines 1 to %d, refused: %s\n", program.c_str(), count,
                refused.empty() ? "none" : "some");
    std::fflush(stdout);
    return refused.empty() ? 0 : 1;
}
