/*
 * Starts the program under test either through forkpty, with input and output on one
 * pseudo-terminal, or through posix_spawn, with input from /dev/null and stdout and stderr into
 * two pipes. readSome gathers what has arrived into outText_ and errText_. readUntil, readWhile
 * and finish repeat it against the single deadline set at construction, and finish then reaps the
 * child.
 */
#include "tests/terminal/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace {

// Far beyond a whole update's 15 s: only a run that hangs gets here.
constexpr std::chrono::seconds giveUpAfter{120};

std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
    // argv[0] is also the path that is run; the pointers borrow from `arguments`, which must
    // outlive the vector.
    std::vector<char*> argv = {const_cast<char*>(MIRALO_FLASH_PROGRAM)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The test's environment with `extra` in place of its variables of the same names; made before
// the fork, since the child of a process with threads may only call what is safe in a signal.
std::vector<std::string> programEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    // An entry goes when some extra entry starts with its name and '='; one without '=' always
    // stays. With extra {"LANG=C"}, the test's "LANG=de_DE.UTF-8" is dropped and "LANG=C" is
    // appended last.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string own(*entry);
        const std::size_t equals = own.find('=');
        const std::string name = own.substr(0, equals);
        const bool replaced =
            equals != std::string::npos && std::any_of(extra.begin(), extra.end(), [&](const std::string& added) {
                return added.size() > name.size() && added.compare(0, name.size(), name) == 0 &&
                       added[name.size()] == '=';
            });
        if (!replaced) entries.push_back(own);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

std::vector<char*> environmentVector(std::vector<std::string>& entries) {
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    return envp;
}

}  // namespace

ProgramRun::ProgramRun(Mode mode, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment)
    : giveUpAt_(std::chrono::steady_clock::now() + giveUpAfter) {
    std::vector<char*> argv = argumentVector(arguments);
    // environmentEntries stays in scope so that envp's pointers remain valid through execve or
    // posix_spawn.
    std::vector<std::string> environmentEntries = programEnvironment(environment);
    std::vector<char*> envp = environmentVector(environmentEntries);
    if (mode == Mode::terminal) {
        winsize size{};
        size.ws_row = 40;
        size.ws_col = 100;
        // forkpty gives -1 on failure, which leaves started() false; the child runs with its three
        // standard streams on the terminal.
        pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return;
    }
    int outPipe[2];
    int errPipe[2];
    // The read ends are close-on-exec so the child does not keep them; the dup2 copies onto 1 and
    // 2 lack that flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write ends, so a read returns 0 once the child, the only writer left,
    // has exited.
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {terminal_, out_, err_})
        if (fd >= 0) close(fd);
}

bool ProgramRun::readSome(int timeoutMs) {
    pollfd sources[2];
    int count = 0;
    for (int fd : {terminal_, out_, err_})
        if (fd >= 0) sources[count++] = {fd, POLLIN, 0};
    if (count == 0) return false;
    // An interrupted poll leaves every revents zero, so nothing is read and true is still
    // returned, as on a timeout.
    if (poll(sources, static_cast<nfds_t>(count), timeoutMs) < 0 && errno != EINTR) return false;
    for (int i = 0; i < count; ++i) {
        if (sources[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t got = read(sources[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            (sources[i].fd == err_ ? errText_ : outText_).append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // The end of the program's output (a terminal whose program has gone answers EIO).
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes or any other error closes that stream; with all streams closed readSome
        // returns false, which tells readWhile and finish that the output has ended.
        int& fd = sources[i].fd == terminal_ ? terminal_ : sources[i].fd == out_ ? out_ : err_;
        close(fd);
        fd = -1;
    }
    return true;
}

bool ProgramRun::readUntil(const std::string& text) {
    return readWhile([&] { return outText_.find(text) == std::string::npos; });
}

bool ProgramRun::readWhile(const std::function<bool()>& notYet) {
    while (notYet()) {
        if (std::chrono::steady_clock::now() > giveUpAt_) return false;
        // A false from readSome means no stream is left; the condition is checked once more
        // because the last read may have satisfied it.
        if (!readSome(20) && notYet()) return false;
    }
    return true;
}

void ProgramRun::type(const std::string& keys) {
    if (terminal_ >= 0 && write(terminal_, keys.data(), keys.size()) < 0) return;
}

void ProgramRun::signal(int signalNumber) {
    if (pid_ > 0) kill(pid_, signalNumber);
}

ProgramEnd ProgramRun::finish() {
    while (std::chrono::steady_clock::now() < giveUpAt_ && readSome(100)) {
    }
    ProgramEnd end;
    if (pid_ > 0) {
        int status = 0;
        // Past the deadline the child is killed first so that waitpid cannot block; status then
        // stays -1, as the child did not exit by itself.
        if (std::chrono::steady_clock::now() >= giveUpAt_) kill(pid_, SIGKILL);
        if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) end.status = WEXITSTATUS(status);
        pid_ = -1;
    }
    end.out = outText_;
    end.err = errText_;
    return end;
}
