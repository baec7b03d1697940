// Liveness probe for a program's windows on an X display, run beside a window manager:
// starts the program, finds its windows by title, pings each of them once per interval as
// desktops do (WM_PROTOCOLS / _NET_WM_PING) and times every answer, until the program ends.
//
//   miralo60-ping-probe --ping TITLE... [--watch TITLE]... [--interval MS] [--deadline MS]
//                       [--limit S] -- PROGRAM [ARGUMENT]...
//
// --ping windows are pinged; --watch windows are only reported when they appear. Prints every
// ping's latency, a summary per title and the longest latency. Exit status: 0 when every ping
// was answered within the deadline and every --ping title was seen; 1 when a ping was not
// answered in time or a --ping title never appeared; 2 for a usage, display or start failure;
// 3 when the time limit ended the program; 4 when the program itself failed.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/desktop/ping_book.h"
#include "tests/desktop/x_client_windows.h"

namespace {

constexpr double longestSleepMs = 10;

struct Options {
    std::vector<std::string> pinged;
    std::vector<std::string> watched;
    double intervalMs = 1000;
    double deadlineMs = 1000;
    double limitMs = 120000;
    std::vector<char*> program;
};

struct TrackedWindow {
    int target = 0;
    double nextPingMs = 0;
    bool gone = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            for (int j = i + 1; j < argc; ++j) options.program.push_back(argv[j]);
            break;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (argument == "--ping") {
            options.pinged.emplace_back(value);
        } else if (argument == "--watch") {
            options.watched.emplace_back(value);
        } else if (argument == "--interval") {
            options.intervalMs = std::atof(value);
        } else if (argument == "--deadline") {
            options.deadlineMs = std::atof(value);
        } else if (argument == "--limit") {
            options.limitMs = std::atof(value) * 1000;
        } else {
            return false;
        }
    }
    options.program.push_back(nullptr);
    return options.program.size() > 1 && !options.pinged.empty() && options.intervalMs > 0 && options.deadlineMs > 0 &&
           options.limitMs > 0;
}

pid_t startProgram(std::vector<char*>& program) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The program must not outlive the probe, whatever ends the probe.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        execvp(program[0], program.data());
        std::perror(program[0]);
        _exit(127);
    }
    return child;
}

class Probe {
public:
    Probe(const Options& options, XProbeDisplay& x)
        : options_(options), x_(x), book_(options.deadlineMs), start_(std::chrono::steady_clock::now()) {
        clockBase_ = serverTime(x);
    }

    double nowMs() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }

    // Every window that exists when the probe starts; later ones are announced by the server.
    void considerExistingWindows() {
        for (Window window : existingWindows(x_)) {
            followWindow(x_, window);
            considerWindow(window);
        }
    }

    // Starts pinging the window if its title is one to ping, reports it if it is one to watch.
    void considerWindow(Window window) {
        if (tracked_.count(window) != 0) return;
        const std::string title = windowTitle(x_, window);
        if (title.empty()) return;
        for (std::size_t target = 0; target < options_.pinged.size(); ++target) {
            if (title != options_.pinged[target]) continue;
            tracked_[window] = TrackedWindow{static_cast<int>(target), nowMs(), false};
            seenTargets_.insert(static_cast<int>(target));
            std::printf("%8.0f ms  found \"%s\" 0x%lx\n", nowMs(), title.c_str(), window);
        }
        for (const std::string& watched : options_.watched) {
            if (title != watched || !seenWatched_.insert(title).second) continue;
            std::printf("%8.0f ms  appeared \"%s\" 0x%lx\n", nowMs(), title.c_str(), window);
        }
        std::fflush(stdout);
    }

    void pingDueWindows() {
        for (auto& [window, tracked] : tracked_) {
            if (tracked.gone || nowMs() < tracked.nextPingMs) continue;
            // Stamped like a window manager's ping, on the server's clock, and never twice alike.
            const auto elapsed = static_cast<std::uint32_t>(nowMs());
            lastStamp_ = std::max(lastStamp_ + 1, clockBase_ + elapsed);
            book_.sent(tracked.target, window, lastStamp_, nowMs());
            sendPing(x_, window, lastStamp_);
            tracked.nextPingMs += options_.intervalMs;
        }
    }

    void reportExpired() {
        for (std::size_t index : book_.expire(nowMs())) {
            const PingRecord& record = book_.record(index);
            std::printf("%8.0f ms  ping #%zu \"%s\" 0x%lx UNANSWERED after %.0f ms\n", nowMs(), index + 1,
                        options_.pinged[record.target].c_str(), record.window, options_.deadlineMs);
        }
        std::fflush(stdout);
    }

    void handleEvent(const XEvent& event) {
        Window window = 0;
        std::uint32_t stamp = 0;
        if (readPingAnswer(x_, event, window, stamp)) {
            const long index = book_.answered(window, stamp, nowMs());
            if (index < 0) return;
            const PingRecord& record = book_.record(static_cast<std::size_t>(index));
            std::printf("%8.0f ms  ping #%ld \"%s\" latency %.1f ms%s\n", nowMs(), index + 1,
                        options_.pinged[record.target].c_str(), record.latencyMs,
                        record.outcome == PingOutcome::Answered ? "" : " (TOO LATE)");
            std::fflush(stdout);
        } else if (event.type == CreateNotify) {
            // Followed before its title is read, so that no title change is missed.
            followWindow(x_, event.xcreatewindow.window);
            considerWindow(event.xcreatewindow.window);
        } else if (isTitleChange(x_, event)) {
            considerWindow(event.xproperty.window);
        } else if (event.type == DestroyNotify) {
            const auto found = tracked_.find(event.xdestroywindow.window);
            if (found == tracked_.end() || found->second.gone) return;
            found->second.gone = true;
            book_.windowGone(found->first, nowMs());
            std::printf("%8.0f ms  gone \"%s\" 0x%lx\n", nowMs(), options_.pinged[found->second.target].c_str(),
                        found->first);
        }
        std::fflush(stdout);
    }

    void serveDisplay(double waitMs) {
        pollfd connection{ConnectionNumber(x_.display), POLLIN, 0};
        if (XPending(x_.display) == 0) poll(&connection, 1, static_cast<int>(waitMs));
        while (XPending(x_.display) > 0) {
            XEvent event;
            XNextEvent(x_.display, &event);
            handleEvent(event);
        }
    }

    // Runs until the program ends or the time limit; returns the program's wait status, or -1
    // when the limit ended it.
    int run(pid_t program) {
        while (true) {
            int status = 0;
            if (waitpid(program, &status, WNOHANG) == program) {
                book_.finish(nowMs());
                return status;
            }
            if (nowMs() > options_.limitMs) {
                kill(program, SIGKILL);
                waitpid(program, &status, 0);
                book_.finish(nowMs());
                return -1;
            }
            pingDueWindows();
            reportExpired();
            serveDisplay(longestSleepMs);
        }
    }

    // Prints the summary; returns whether every ping was answered in time and every pinged
    // title was seen.
    bool summarise() const {
        bool good = book_.failures() == 0;
        for (std::size_t target = 0; target < options_.pinged.size(); ++target) {
            const int index = static_cast<int>(target);
            const bool seen = seenTargets_.count(index) != 0;
            good = good && seen;
            std::printf("summary \"%s\": %s, answered %d, unanswered %d, dropped %d, max latency %.1f ms\n",
                        options_.pinged[target].c_str(), seen ? "seen" : "NEVER SEEN",
                        book_.count(index, PingOutcome::Answered), book_.count(index, PingOutcome::Unanswered),
                        book_.count(index, PingOutcome::Dropped), book_.maxLatencyMs(index));
        }
        std::printf("max latency %.1f ms over %zu pings, %d unanswered within %.0f ms\n", book_.maxLatencyMs(),
                    book_.records().size(), book_.failures(), options_.deadlineMs);
        std::fflush(stdout);
        return good;
    }

private:
    const Options& options_;
    XProbeDisplay& x_;
    PingBook book_;
    std::chrono::steady_clock::time_point start_;
    std::uint32_t clockBase_ = 0;
    std::uint32_t lastStamp_ = 0;
    std::map<Window, TrackedWindow> tracked_;
    std::set<int> seenTargets_;
    std::set<std::string> seenWatched_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --ping TITLE [--ping TITLE]... [--watch TITLE]... [--interval MS] [--deadline MS] "
                     "[--limit S] -- PROGRAM [ARGUMENT]...\n",
                     argv[0]);
        return 2;
    }
    XProbeDisplay x;
    if (!openProbeDisplay(x)) {
        std::fprintf(stderr, "cannot open the display \"%s\"\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    Probe probe(options, x);
    probe.considerExistingWindows();
    const pid_t program = startProgram(options.program);
    if (program < 0) {
        std::perror("fork");
        return 2;
    }
    const int status = probe.run(program);
    const bool pingsGood = probe.summarise();
    closeProbeDisplay(x);

    if (status == -1) {
        std::printf("time limit of %.0f s reached: program ended by the probe\n", options.limitMs / 1000);
        return 3;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 2;
    const bool programGood = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!programGood) {
        std::printf("program failed: %s %d\n", WIFEXITED(status) ? "exit status" : "signal",
                    WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    }
    if (!pingsGood) return 1;
    return programGood ? 0 : 4;
}
