/*
 * Builds each unit's slot up front, then serves, plugs and pulls units one at a time: serve mounts
 * a FUSE node for the unit, plug adds its sysfs folders and then a symlink "hidraw<N>" in the
 * bench's dev folder pointing to the node, and pull undoes them. A pulled unit keeps its old node
 * mounted; the next serve mounts a fresh one and power-cycles the unit. What was written through
 * every node is read back from the nodes.
 */
#include "tests/terminal/support/unit_bench.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "link/commands.h"
#include "link/device_table.h"
#include "resources/resource_data.h"

namespace {

// hidraw's character devices get a major number of their own at boot; any one does here.
constexpr unsigned hidrawMajor = 240;

std::vector<BenchUnitSetup> plainUnits(std::size_t count) {
    std::vector<BenchUnitSetup> units(count);
    for (std::size_t i = 0; i < count; ++i) {
        char serial[32];
        // For i = 0 the serial is "MB60-0001"; snprintf keeps it within the 32-byte buffer.
        std::snprintf(serial, sizeof serial, "MB60-%04zu", i + 1);
        units[i].serial = serial;
    }
    return units;
}

}  // namespace

UnitBench::UnitBench(std::size_t count) : UnitBench(plainUnits(count)) {}

UnitBench::UnitBench(std::vector<BenchUnitSetup> units) {
    // ADD_FAILURE records the failure but carries on, so a bench without a folder is still built.
    if (scratch_.path().empty()) ADD_FAILURE() << "no temporary folder for the bench";
    folder_ = (scratch_.path() / "dev").string();
    if (::mkdir(folder_.c_str(), 0755) != 0) ADD_FAILURE() << "cannot make " << folder_;
    std::set<unsigned> numbers;
    for (std::size_t i = 0; i < units.size(); ++i) {
        auto slot = std::make_unique<Slot>();
        slot->setup = std::move(units[i]);
        if (slot->setup.port.empty()) slot->setup.port = "1-3." + std::to_string(i + 1);
        slot->number =
            slot->setup.hidrawNumber < 0 ? static_cast<unsigned>(i) : static_cast<unsigned>(slot->setup.hidrawNumber);
        // Two units sharing a number would also share an entry path.
        if (!numbers.insert(slot->number).second) ADD_FAILURE() << "two units of the bench are hidraw" << slot->number;
        slot->unit = std::make_unique<SimulatedUnit>(slot->setup.config);
        units_.push_back(std::move(slot));
    }
}

// The nodes go before the units behind them, and each unmounts itself.
UnitBench::~UnitBench() {
    // Clearing every slot first means all nodes are gone before any unit is destroyed.
    for (auto& slot : units_) slot->nodes.clear();
}

bool UnitBench::serve(Slot& slot, std::string& whyNot) {
    // A node that is served and not pulled is reused; a first serve, or one after a pull, mounts a
    // new node.
    if (!slot.nodes.empty() && !slot.pulled) return true;
    auto node = std::make_unique<FuseHidrawNode>(
        FuseNodeConfig{unitReportDescriptor, {unitVendorId, slot.setup.config.productId}, slot.unit.get(), 0});
    // A node that fails to start is discarded, with the reason from start in whyNot, and the slot
    // is left unchanged.
    if (!node->start(whyNot)) return false;
    if (slot.pulled) {
        // Plugged in again after a pull: the unit was without power in between.
        slot.unit->powerCycle();
        slot.pulled = false;
    }
    slot.nodes.push_back(std::move(node));
    return true;
}

bool UnitBench::serveAll(std::string& whyNot) {
    for (auto& slot : units_) {
        if (!serve(*slot, whyNot)) return false;
    }
    return true;
}

bool UnitBench::plug(std::size_t unit, std::string& whyNot) {
    Slot& s = slot(unit);
    // folders is set only while the unit is plugged, so a second plug does nothing.
    if (s.folders) return true;
    if (!serve(s, whyNot)) return false;
    s.folders = sysfs_.plugUsbHidUnit(s.setup.port, s.setup.serial, hidrawMajor, s.number);
    const std::string entry = entryPath(unit);
    if (::symlink(s.nodes.back()->path().c_str(), entry.c_str()) != 0) {
        whyNot = "cannot link " + entry + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void UnitBench::pull(std::size_t unit) {
    Slot& s = slot(unit);
    if (!s.folders) return;
    // The kernel fails the open files and removes the hidraw device from sysfs in one step, so a
    // program that finds its I/O failing finds the device gone too; the tree goes first here,
    // as there is no one step. udev removes the node afterwards.
    sysfs_.unplugUsbHidUnit(*s.folders);
    s.folders.reset();
    // The node stays in nodes, still mounted, so commandsReceived still counts what reached it.
    s.nodes.back()->unplug();
    // Makes the next serve mount a new node and power-cycle the unit.
    s.pulled = true;
    if (::unlink(entryPath(unit).c_str()) != 0) ADD_FAILURE() << "cannot remove " << entryPath(unit);
}

bool UnitBench::plugged(std::size_t unit) const { return slot(unit).folders.has_value(); }

std::vector<std::string> UnitBench::environment() const {
    return {"MIRALO60_HIDRAW_FOLDER=" + folder_, "MIRALO60_SYSFS_ROOT=" + sysfs_.root()};
}

std::string UnitBench::entryPath(std::size_t unit) const {
    // slot() uses at(), so an index past the bench throws std::out_of_range.
    return folder_ + "/hidraw" + std::to_string(slot(unit).number);
}

unsigned UnitBench::hidrawNumber(std::size_t unit) const { return slot(unit).number; }

const std::string& UnitBench::port(std::size_t unit) const { return slot(unit).setup.port; }

const std::optional<std::string>& UnitBench::serial(std::size_t unit) const { return slot(unit).setup.serial; }

SimulatedUnit& UnitBench::unit(std::size_t unit) { return *slot(unit).unit; }

FuseHidrawNode* UnitBench::node(std::size_t unit) {
    Slot& s = slot(unit);
    return s.nodes.empty() ? nullptr : s.nodes.back().get();
}

std::string UnitBench::nodePath(std::size_t unit) const {
    const Slot& s = slot(unit);
    return s.nodes.empty() ? std::string() : s.nodes.back()->path();
}

std::vector<std::uint8_t> UnitBench::commandsReceived(std::size_t unit) const {
    std::vector<std::uint8_t> codes;
    for (const auto& node : slot(unit).nodes) {
        for (const auto& report : node->writtenReports()) {
            // Byte 1 of each report is taken as the command code; reports of one byte or none are
            // skipped.
            if (report.size() > 1) codes.push_back(report[1]);
        }
    }
    return codes;
}

std::size_t UnitBench::blocksReceived(std::size_t unit) const {
    const std::vector<std::uint8_t> codes = commandsReceived(unit);
    return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), command::writeDataBlock));
}

std::vector<std::uint8_t> shippedImage() {
    const ResourceBytes image = firmwareImageResource();
    return std::vector<std::uint8_t>(image.data, image.data + image.length);
}
