#include "ui/terminal/folder_events.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/hidraw/hidraw_stand_in.h"

std::unique_ptr<FolderEvents> FolderEvents::open(const std::string& folder) {
    // Non-blocking, so the read loop in take ends once the queue is drained instead of waiting for
    // more.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FolderEvents>(new FolderEvents(fd, folder));
}

FolderEvents::~FolderEvents() { ::close(fd_); }

void FolderEvents::take(std::vector<DeviceEvent>& events) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // Records vary in length: a header followed by len bytes of name, so at advances past
        // both.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            // A record without a name concerns the watched folder itself, not an entry in it.
            if (event.len == 0) continue;
            const std::string path = folder_ + "/" + std::string(name, ::strnlen(name, event.len));
            // Only what a hidraw node would be named is a device; anything else in the folder is not.
            if (standInKernelName(folder_, path).empty()) continue;
            const bool arrived = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            events.push_back(
                {arrived ? DeviceChange::arrived : DeviceChange::removed, devicePathFromNode(path.c_str())});
        }
    }
}
