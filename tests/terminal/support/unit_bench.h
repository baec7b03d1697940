// A bench of simulated units for the real programs, as several units plugged into one machine
// look to them: a folder that stands in for /dev (link/hidraw/hidraw_stand_in.h) whose entries
// "hidraw<N>" link to hidraw nodes served through FUSE, each with its own simulated unit
// behind it, and a sysfs tree in which each entry's kernel name leads to its own USB port and
// serial number. A program started with environment() sees these units and no others.
//
// A unit is plugged in as the kernel and udev do it: its sysfs folders first, the folder entry
// last (a program that sees the entry finds its port and serial). Pulled out, its sysfs folders
// go, then the node fails every file still open on it (read EIO, write, ioctl and open ENODEV,
// poll POLLERR | POLLHUP), then the entry: the kernel does the first two in one step, so a
// program whose I/O fails never finds the device still in sysfs.
// Plugged in again, it gets a new node, and the unit has been without power meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/simulated_unit.h"
#include "tests/hidraw/fuse_hidraw_node.h"
#include "tests/hidraw/sysfs_tree.h"
#include "tests/terminal/support/scratch_folder.h"

struct BenchUnitSetup {
    // The unit and its ESC; its product id is also the one the node tells.
    SimUnitConfig config;
    // Its USB serial number as the unit reports it, any bytes; none: the unit has no serial.
    std::optional<std::string> serial;
    // Empty: "1-3.<position>", the first unit's position being 1.
    std::string port;
    // Negative: the unit's index. Every unit of a bench needs its own.
    int hidrawNumber = -1;
};

class UnitBench {
public:
    // `count` TUNE-CUBEs with ready ESCs on ports 1-3.1, 1-3.2, ..., as hidraw0, hidraw1, ...,
    // with serial numbers "MB60-0001", "MB60-0002", ...
    explicit UnitBench(std::size_t count);
    explicit UnitBench(std::vector<BenchUnitSetup> units);
    ~UnitBench();
    UnitBench(const UnitBench&) = delete;
    UnitBench& operator=(const UnitBench&) = delete;

    // Serves every unit's node now without plugging any; false, with the reason, where this
    // machine cannot mount FUSE. A test calls it first and skips when it fails.
    bool serveAll(std::string& whyNot);
    // Plugs the unit in (serving its node first where not yet); false, with the reason, where
    // its node cannot be served. A unit already plugged in stays as it is.
    bool plug(std::size_t unit, std::string& whyNot);
    // Pulls the unit out; nothing for a unit that is not plugged in.
    void pull(std::size_t unit);
    bool plugged(std::size_t unit) const;

    std::size_t size() const { return units_.size(); }
    // "MIRALO60_HIDRAW_FOLDER=..." and "MIRALO60_SYSFS_ROOT=...", for ProgramRun.
    std::vector<std::string> environment() const;
    const std::string& folder() const { return folder_; }
    const std::string& sysfsRoot() const { return sysfs_.root(); }

    // "<folder>/hidraw<N>": the unit's entry, what a program is given with --device.
    std::string entryPath(std::size_t unit) const;
    unsigned hidrawNumber(std::size_t unit) const;
    const std::string& port(std::size_t unit) const;
    const std::optional<std::string>& serial(std::size_t unit) const;
    // The unit itself: its flash, the image written, its faults to arm.
    SimulatedUnit& unit(std::size_t unit);
    // The node the unit is served through now (null before it is first served) and its path,
    // where the entry links to.
    FuseHidrawNode* node(std::size_t unit);
    std::string nodePath(std::size_t unit) const;
    // The command code of every report written to the unit, through each node it was served
    // through, oldest first; and how many of them were writeDataBlock.
    std::vector<std::uint8_t> commandsReceived(std::size_t unit) const;
    std::size_t blocksReceived(std::size_t unit) const;

private:
    struct Slot {
        BenchUnitSetup setup;
        unsigned number = 0;
        std::unique_ptr<SimulatedUnit> unit;
        // Every node the unit was served through; the last is the one in use. Pulled ones stay
        // mounted, failing whatever a program still does with them, until the bench goes.
        std::vector<std::unique_ptr<FuseHidrawNode>> nodes;
        std::optional<UsbHidUnitFolders> folders;
        bool pulled = false;
    };
    bool serve(Slot& slot, std::string& whyNot);
    const Slot& slot(std::size_t unit) const { return *units_.at(unit); }
    Slot& slot(std::size_t unit) { return *units_.at(unit); }

    ScratchFolder scratch_;
    std::string folder_;
    SysfsTree sysfs_;
    std::vector<std::unique_ptr<Slot>> units_;
};

#define SERVE_BENCH_OR_SKIP(bench)                                                                      \
    do {                                                                                                \
        std::string whyNotServed;                                                                       \
        if (!(bench).serveAll(whyNotServed)) GTEST_SKIP() << "FUSE node unavailable: " << whyNotServed; \
    } while (false)

// The image the program carries, byte for byte: what a unit's flash holds after an update.
std::vector<std::uint8_t> shippedImage();
