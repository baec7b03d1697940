// Checks from another process that a window stays alive, as the desktop does before it calls
// a program hung: every 200 ms it sends the window WM_NULL and waits at most one second for
// the answer, and it asks the system whether it counts the window as hung. It signals the
// ready event after the first answer and stops when the stop event is set.
//
//   liveness_probe <window handle, hex> <ready event name> <stop event name>
//
// Prints what it saw; exit code 0 only when every send was answered within the second and
// the window was never hung, 1 otherwise, 2 for wrong arguments.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>

namespace {

constexpr UINT answerLimitMs = 1000;
constexpr DWORD intervalMs = 200;
constexpr int reportedFailures = 10;

using Steady = std::chrono::steady_clock;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: liveness_probe <window> <ready event> <stop event>\n");
        return 2;
    }
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::wcstoull(argv[1], nullptr, 16)));
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (!IsWindow(window) || ready == nullptr || stop == nullptr) {
        std::fprintf(stderr, "liveness probe: no such window or events\n");
        return 2;
    }

    int pings = 0;
    int failures = 0;
    double longestMs = 0;
    const Steady::time_point start = Steady::now();
    do {
        const Steady::time_point sent = Steady::now();
        DWORD_PTR result = 0;
        const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, answerLimitMs, &result) != 0;
        const double tookMs = std::chrono::duration<double, std::milli>(Steady::now() - sent).count();
        const bool hung = IsHungAppWindow(window) != FALSE;
        ++pings;
        if (tookMs > longestMs) longestMs = tookMs;
        if (!answered || tookMs > answerLimitMs || hung) {
            if (++failures <= reportedFailures)
                std::printf("liveness probe: at %.0f ms the window %s after %.0f ms%s\n",
                            std::chrono::duration<double, std::milli>(sent - start).count(),
                            answered ? "answered" : "did not answer", tookMs, hung ? ", and counts as hung" : "");
        }
        if (pings == 1) SetEvent(ready);
    } while (WaitForSingleObject(stop, intervalMs) == WAIT_TIMEOUT);

    std::printf("liveness probe: %d checks over %.1f s, the longest answer took %.1f ms, %d late or missing\n", pings,
                std::chrono::duration<double>(Steady::now() - start).count(), longestMs, failures);
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
