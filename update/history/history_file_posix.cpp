// The history file on Linux: appended in one write under flock, rotated by writing the newest
// lines to a new file that replaces the old one.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "update/history/history_file.h"

namespace {

namespace fs = std::filesystem;

// Another program's append holds the lock for a millisecond or so; at most about a second is
// spent waiting for it, after the update's last command.
constexpr std::chrono::milliseconds lockWait{1000};
constexpr useconds_t lockRetryMicroseconds = 1000;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

using Deadline = std::chrono::steady_clock::time_point;

bool lockBefore(int fd, Deadline deadline) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::usleep(lockRetryMicroseconds);
    }
}

// The file opened for appending and locked, and still the one at `file`: another program may
// have replaced it (dropping its oldest lines) while this one waited for the lock.
int openLocked(const fs::path& file) {
    const Deadline deadline = std::chrono::steady_clock::now() + lockWait;
    for (;;) {
        const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        if (fd < 0) return -1;
        struct stat opened {};
        struct stat named {};
        if (!lockBefore(fd, deadline) || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return -1;
        }
        if (::stat(file.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            return fd;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) return -1;
    }
}

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    return text;
}

// The kept lines written to a file beside the history that then takes its name by rename, which
// replaces the file at the path at once; writers that hold the old one open notice in openLocked.
void replaceWith(const fs::path& file, const std::string& kept) {
    const fs::path fresh = rotationFilePath(file, static_cast<unsigned long>(::getpid()));
    const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) return;
    const bool whole = writeAll(out, kept);
    ::close(out);
    if (!whole || ::rename(fresh.c_str(), file.c_str()) != 0) ::unlink(fresh.c_str());
}

void dropOldestLines(int fd, const fs::path& file, std::size_t keep) {
    if (const auto kept = rotatedHistoryText(readAll(fd), keep)) replaceWith(file, *kept);
}

}  // namespace

fs::path defaultHistoryPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    fs::path base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* user = ::getpwuid(::getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') return {};
        base = fs::path(home) / ".local" / "state";
    }
    return base / "miralo60-updater" / "history.log";
}

bool appendHistoryLine(const fs::path& file, const std::string& line, std::size_t keep) {
    if (file.empty()) return false;
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    const Descriptor fd(openLocked(file));
    if (fd.get() < 0) return false;

    const off_t size = ::lseek(fd.get(), 0, SEEK_END);
    char last = '\n';
    // A line torn by a crash is ended first, so that the new one stands on its own.
    const bool endTornLine = size > 0 && ::pread(fd.get(), &last, 1, size - 1) == 1 && last != '\n';
    std::string text;
    text.reserve(line.size() + 2);
    if (endTornLine) text.push_back('\n');
    text.append(line);
    text.push_back('\n');
    // One write with O_APPEND, under the lock: the line lands whole after whatever is there.
    if (!writeAll(fd.get(), text)) return false;
    // Read back whole after the update's last command: a few hundred kilobytes at most.
    dropOldestLines(fd.get(), file, keep);
    return true;
}
