#include "ui/terminal/bench/bench_worker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A text worth keeping is a few failure reports; a worker that writes without end is not kept.
constexpr std::size_t textLimit = 64 * 1024;
constexpr std::size_t lineLimit = 64 * 1024;

void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::unique_ptr<BenchWorker> BenchWorker::start(const std::string& program, const std::vector<std::string>& arguments,
                                                std::string& whyNot) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        whyNot = std::strerror(errno);
        return nullptr;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        whyNot = std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return nullptr;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        whyNot = std::strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        return nullptr;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. The worker answers no questions.
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // The supervisor's handlers are not the worker's: it installs its own from the default.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    return std::unique_ptr<BenchWorker>(new BenchWorker(pid, out[0], err[0]));
}

BenchWorker::~BenchWorker() {
    closeQuietly(out_);
    closeQuietly(err_);
    if (!reaped_) {
        // Never left behind: a worker still running when the supervisor goes is waited for.
        wait();
    }
}

bool BenchWorker::readAvailable(int& fd, std::string& into) {
    if (fd < 0) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        closeQuietly(fd);
        return false;
    }
}

void BenchWorker::readEvents(std::vector<std::string>& lines) {
    readAvailable(out_, events_);
    std::size_t start = 0;
    for (std::size_t end = events_.find('\n'); end != std::string::npos; end = events_.find('\n', start)) {
        lines.push_back(events_.substr(start, end - start));
        start = end + 1;
    }
    events_.erase(0, start);
    // A line without end is no event; one that never ends is dropped rather than kept growing.
    if (events_.size() > lineLimit) events_.clear();
}

void BenchWorker::readText() {
    readAvailable(err_, text_);
    if (text_.size() > textLimit) text_.erase(0, text_.size() - textLimit);
}

std::string BenchWorker::takeText() {
    std::string text;
    text.swap(text_);
    return text;
}

WorkerEnd BenchWorker::wait() {
    if (reaped_) return end_;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    reaped_ = true;
    if (got == pid_ && WIFEXITED(status)) {
        end_ = {true, WEXITSTATUS(status)};
    } else if (got == pid_ && WIFSIGNALED(status)) {
        end_ = {false, WTERMSIG(status)};
    } else {
        end_ = {false, 0};
    }
    return end_;
}

void BenchWorker::signal(int signalNumber) {
    if (!reaped_) ::kill(pid_, signalNumber);
}
