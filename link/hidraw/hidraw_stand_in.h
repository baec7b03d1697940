// A folder of hidraw nodes that stands in for /dev, with a sysfs tree that stands in for /sys:
// how the tests and the benchmark give the real programs several simulated units, each with
// its own USB port and serial number, while every call of the real hidraw backend still runs.
// The entries are named as the kernel names its nodes ("hidraw3"); each is found in the tree
// by that name, and an entry made or removed is a unit plugged in or pulled out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/hidraw/hidraw_transport.h"

// MIRALO60_HIDRAW_FOLDER and MIRALO60_SYSFS_ROOT, both absolute paths; nothing unless both are
// set, and then the machine's own nodes are not looked at.
struct HidrawStandIn {
    std::string folder;
    std::string sysfsRoot;
};
std::optional<HidrawStandIn> hidrawStandInFromEnvironment();

// The entries of `folder` named "hidraw" and a number, in the order of their numbers, each with
// its name as the kernel name it stands for.
std::vector<HidrawExtraNode> hidrawNodesIn(const std::string& folder);

// The kernel name an entry path of `folder` stands for; empty for any other path.
std::string standInKernelName(const std::string& folder, const std::string& path);
