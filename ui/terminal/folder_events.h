// Units plugged in and pulled out as entries made in and removed from a folder that stands in
// for /dev (link/hidraw/hidraw_stand_in.h): an entry that appears is a node added, one that goes
// is a node removed, as udev tells them for /dev.
#pragma once

#include <memory>
#include <string>

#include "ui/terminal/device_events.h"

class FolderEvents final : public DeviceEvents {
public:
    // The watch, or null when the folder cannot be watched.
    static std::unique_ptr<FolderEvents> open(const std::string& folder);
    ~FolderEvents() override;
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    int descriptor() override { return fd_; }
    void take(std::vector<DeviceEvent>& events) override;

private:
    FolderEvents(int fd, std::string folder) : fd_(fd), folder_(std::move(folder)) {}

    int fd_;
    std::string folder_;
};
