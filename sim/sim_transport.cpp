// The in-process HID transport over simulated interfaces.
#include "sim/sim_transport.h"

#include <algorithm>
#include <chrono>

#include "link/device_table.h"
#include "link/pause.h"
#include "link/unit_connection.h"

namespace {

// Handles start well away from 0 and from the invalid value, so a stray small number is caught.
constexpr DeviceHandle firstHandle = 1000;
// What the kernel keeps waiting per open file of a hidraw node; newer reports are dropped.
constexpr std::size_t waitingReportsPerHandle = 64;

// Kept per thread, like a platform's last-error value. Failing calls set it and lastError reads it
// back; a successful call leaves the previous value in place.
thread_local std::uint32_t simLastError = 0;

// Sets the last error and returns false, so a failing path can end with return failWith(code).
bool failWith(std::uint32_t errorCode) {
    simLastError = errorCode;
    return false;
}

// Keeps ASCII characters and turns every other code unit into '?', e.g. u"é" becomes "?". This is
// enough to label paths in violation text.
std::string narrow(const std::u16string& text) {
    std::string result;
    for (char16_t c : text) result.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return result;
}

}  // namespace

// Passes the transport to useHidTransport on construction and nullptr on destruction. Copying is
// deleted so only one object undoes the install.
ScopedHidTransport::ScopedHidTransport(HidTransport& transport) { useHidTransport(&transport); }

ScopedHidTransport::~ScopedHidTransport() { useHidTransport(nullptr); }

// The new interface gets the unit vendor id and the config's product id and report lengths.
// emplace keeps an existing entry, so for a repeated path find and open keep reaching the first
// interface added. The unique_ptr keeps the returned reference valid as interfaces_ grows.
SimInterface& SimTransport::addUnit(const std::u16string& path, const SimUnitConfig& config) {
    auto added = std::make_unique<SimInterface>();
    added->path = path;
    added->attributes = {unitVendorId, config.productId};
    added->capabilities = {config.inputReportLength, config.outputReportLength};
    added->unit = std::make_unique<SimulatedUnit>(config);
    indexOfPath_.emplace(path, interfaces_.size());
    interfaces_.push_back(std::move(added));
    return *interfaces_.back();
}

// A device without a unit: writes to it fail with invalidArgument, reads fail with timedOut, and
// its reports are 8 bytes each way.
SimInterface& SimTransport::addDevice(const std::u16string& path, std::uint16_t vendorId, std::uint16_t productId) {
    auto added = std::make_unique<SimInterface>();
    added->path = path;
    added->attributes = {vendorId, productId};
    added->capabilities = {8, 8};
    indexOfPath_.emplace(path, interfaces_.size());
    interfaces_.push_back(std::move(added));
    return *interfaces_.back();
}

// Looks up through indexOfPath_, so for a repeated path it returns only the first interface. It
// returns null for a path never added, and still finds an interface that is pulled out.
SimInterface* SimTransport::find(const std::u16string& path) {
    const auto found = indexOfPath_.find(path);
    return found == indexOfPath_.end() ? nullptr : interfaces_[found->second].get();
}

// Does nothing for an interface already gone, so onPlugChange hears each removal once. Its handles
// stay open, and count in openHandleCount, until closed; only their calls fail.
void SimTransport::markGone(std::size_t interfaceIndex) {
    SimInterface& gone = *interfaces_[interfaceIndex];
    if (!gone.present) return;
    gone.present = false;
    for (OpenHandle& handle : handles_)
        if (handle.interfaceIndex == interfaceIndex) handle.dead = true;
    if (onPlugChange) onPlugChange(gone.path, false);
}

// Compares the path of every interface, so all interfaces sharing the path go. plug, by contrast,
// reaches only the first.
void SimTransport::unplug(const std::u16string& path) {
    for (std::size_t i = 0; i < interfaces_.size(); ++i)
        if (interfaces_[i]->path == path) markGone(i);
}

// Ignores unknown paths and interfaces already present. The unit's session state restarts, but
// handles marked dead stay dead, since nothing clears that flag.
void SimTransport::plug(const std::u16string& path) {
    SimInterface* back = find(path);
    if (back == nullptr || back->present) return;
    back->present = true;
    if (back->unit) back->unit->powerCycle();
    if (onPlugChange) onPlugChange(back->path, true);
}

// Copies records out of log, so writes made while logReports was off are absent.
std::vector<SimReportRecord> SimTransport::requests() const {
    std::vector<SimReportRecord> written;
    for (const SimReportRecord& record : log)
        if (record.written) written.push_back(record);
    return written;
}

std::size_t SimTransport::openHandleCount() const {
    return static_cast<std::size_t>(
        std::count_if(handles_.begin(), handles_.end(), [](const OpenHandle& handle) { return handle.open; }));
}

// Transport violations come first, then each unit's in list order, e.g. "transport: close on a
// handle that is not open (1005)\n". Interfaces without a unit add nothing.
std::string SimTransport::violationReport() const {
    std::string report;
    for (const std::string& violation : transportViolations) report += "transport: " + violation + "\n";
    for (const auto& candidate : interfaces_) {
        if (!candidate->unit) continue;
        for (const std::string& violation : candidate->unit->violations)
            report += narrow(candidate->path) + ": " + violation + "\n";
    }
    return report;
}

// A handle is firstHandle plus a slot in handles_: handle 1003 is slot 3. The invalid value, a
// handle outside the table, or a closed slot is recorded under the operation's name with badHandle
// set. A second close lands here because close cleared open.
SimTransport::OpenHandle* SimTransport::lookUp(DeviceHandle handle, const char* operation) {
    const DeviceHandle index = handle - firstHandle;
    if (handle == invalidDeviceHandle || index < 0 || index >= static_cast<DeviceHandle>(handles_.size()) ||
        !handles_[static_cast<std::size_t>(index)].open) {
        transportViolations.push_back(std::string(operation) + " on a handle that is not open (" +
                                      std::to_string(handle) + ")");
        simLastError = simError::badHandle;
        return nullptr;
    }
    return &handles_[static_cast<std::size_t>(index)];
}

// paths is cleared before the fault check, so a failed listing leaves it empty. It holds present
// interfaces only, in the order added.
bool SimTransport::listInterfaces(std::vector<std::u16string>& paths) {
    paths.clear();
    if (listFails) return failWith(listError);
    for (const auto& candidate : interfaces_) {
        if (candidate->present) paths.push_back(candidate->path);
    }
    return true;
}

// Without listsIds this defers to HidTransport's own version. Otherwise each entry carries the
// path, true, the attributes and the USB names, all before any open.
bool SimTransport::listInterfacesWithIds(std::vector<ListedInterface>& interfaces) {
    if (!listsIds) return HidTransport::listInterfacesWithIds(interfaces);
    interfaces.clear();
    if (listFails) return failWith(listError);
    for (const auto& candidate : interfaces_) {
        if (candidate->present) interfaces.push_back({candidate->path, true, candidate->attributes, candidate->usb});
    }
    return true;
}

// An unknown or pulled-out path fails with notFound and counts no attempt. A present one counts
// the attempt even when openFails makes it fail with openError.
DeviceHandle SimTransport::open(const std::u16string& path) {
    const auto found = indexOfPath_.find(path);
    if (found != indexOfPath_.end() && interfaces_[found->second]->present) {
        const std::size_t i = found->second;
        SimInterface& candidate = *interfaces_[i];
        ++candidate.openAttempts;
        if (candidate.openFails) {
            simLastError = candidate.openError;
            return invalidDeviceHandle;
        }
        ++candidate.opens;
        // Closed handles are reused, as a platform reuses its descriptors, so that long runs
        // (benchmarks, soak tests) do not grow the table.
        for (std::size_t slot = 0; slot < handles_.size(); ++slot) {
            if (handles_[slot].open) continue;
            // A reused slot starts afresh: not dead, not claimed, nothing waiting. With slots 0
            // and 2 open and slot 1 closed, the next open returns 1001.
            handles_[slot] = OpenHandle{i, true, false, false, {}};
            return firstHandle + static_cast<DeviceHandle>(slot);
        }
        handles_.push_back(OpenHandle{i, true, false, false, {}});
        return firstHandle + static_cast<DeviceHandle>(handles_.size() - 1);
    }
    simLastError = simError::notFound;
    return invalidDeviceHandle;
}

// A dead handle fails with deviceGone before attributesFail is looked at; getCapabilities below
// checks in the same order.
bool SimTransport::getAttributes(DeviceHandle handle, HidAttributes& attributes) {
    OpenHandle* open = lookUp(handle, "getAttributes");
    if (open == nullptr) return false;
    if (open->dead) return failWith(simError::deviceGone);
    const SimInterface& target = *interfaces_[open->interfaceIndex];
    if (target.attributesFail) return failWith(simError::ioFailed);
    attributes = target.attributes;
    return true;
}

bool SimTransport::getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) {
    OpenHandle* open = lookUp(handle, "getCapabilities");
    if (open == nullptr) return false;
    if (open->dead) return failWith(simError::deviceGone);
    const SimInterface& target = *interfaces_[open->interfaceIndex];
    if (target.capabilitiesFail) return failWith(simError::ioFailed);
    capabilities = target.capabilities;
    return true;
}

// writeAttempts counts even a write on a dead handle or one the unit rejects. writes counts only
// those the unit took.
bool SimTransport::writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) {
    OpenHandle* open = lookUp(handle, "writeReport");
    if (open == nullptr) return false;
    const std::size_t index = open->interfaceIndex;
    SimInterface& target = *interfaces_[index];
    ++target.writeAttempts;
    if (open->dead) return failWith(simError::deviceGone);
    if (!target.unit) return failWith(simError::invalidArgument);
    const SimIoOutcome outcome = target.unit->receiveRequest(report, length);
    // The unplug is applied before the error returns, so this handle and every other one on the
    // interface fail from then on.
    if (outcome.unplugged) markGone(index);
    if (!outcome.ok) return failWith(outcome.errorCode);
    ++target.writes;
    // Only successful writes are logged, with exactly the bytes and length given.
    if (logReports) log.push_back({target.path, true, std::vector<std::uint8_t>(report, report + length)});
    return true;
}

bool SimTransport::readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) {
    OpenHandle* open = lookUp(handle, "readReport");
    if (open == nullptr) return false;
    const std::size_t index = open->interfaceIndex;
    SimInterface& target = *interfaces_[index];
    ++target.readAttempts;
    if (open->dead) return failWith(simError::deviceGone);
    // A report copied here by another handle's read, or queued by queueReportOnOpenHandles, is
    // returned before the unit is asked. It counts as a stale reply.
    if (!open->waiting.empty()) {
        // The oldest report waiting is what a read returns, whoever asked for it.
        const std::vector<std::uint8_t> waiting = std::move(open->waiting.front());
        open->waiting.pop_front();
        // Truncated to the caller's length; a shorter waiting report leaves the rest of the buffer
        // as it was.
        const std::uint32_t count = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(waiting.size()));
        std::copy_n(waiting.begin(), count, report);
        ++target.reads;
        ++target.staleRepliesTaken;
        if (logReports) log.push_back({target.path, false, std::vector<std::uint8_t>(report, report + count)});
        return true;
    }
    // A device without a unit never answers.
    if (!target.unit) return failWith(simError::timedOut);
    const SimIoOutcome outcome = target.unit->sendReply(report, length);
    if (outcome.unplugged) markGone(index);
    // Only a timeout is waited out. The deadline is replyTimeoutMs past the chosen timer's now,
    // and the read still fails with timedOut afterwards.
    if (!outcome.ok && waitOutReplyTimeout && outcome.errorCode == simError::timedOut) {
        WaitTimer& timer = replyWaitTimer != nullptr ? *replyWaitTimer : steadyTimer();
        waitServingWindow(timer.now() + std::chrono::milliseconds(replyTimeoutMs), timer);
    }
    if (!outcome.ok) return failWith(outcome.errorCode);
    ++target.reads;
    // The unit copied at most this many bytes, so the same count goes to the other handles and the
    // log.
    const std::uint32_t count = std::min(length, target.unit->config().inputReportLength);
    // Every other open, live handle on the interface gets its own copy of this reply to read
    // later.
    copyToOtherHandles(index, open, report, count);
    if (logReports) {
        log.push_back({target.path, false, std::vector<std::uint8_t>(report, report + count)});
    }
    return true;
}

void SimTransport::copyToOtherHandles(std::size_t interfaceIndex, const OpenHandle* except, const std::uint8_t* report,
                                      std::uint32_t length) {
    for (OpenHandle& other : handles_) {
        if (&other == except || !other.open || other.dead || other.interfaceIndex != interfaceIndex) continue;
        // At 64 waiting (waitingReportsPerHandle) a handle drops the new report and keeps the
        // older ones.
        if (other.waiting.size() < waitingReportsPerHandle) other.waiting.emplace_back(report, report + length);
    }
}

// Unknown paths are ignored. With no handle excepted, every open, live handle of the first
// interface with that path gets the report.
void SimTransport::queueReportOnOpenHandles(const std::u16string& path, const std::vector<std::uint8_t>& report) {
    const auto found = indexOfPath_.find(path);
    if (found == indexOfPath_.end()) return;
    copyToOtherHandles(found->second, nullptr, report.data(), static_cast<std::uint32_t>(report.size()));
}

// No lookUp and no violation here. A handle outside the table gives 0, and so does a closed slot,
// because close cleared its queue.
std::size_t SimTransport::waitingReports(DeviceHandle handle) const {
    const DeviceHandle index = handle - firstHandle;
    if (index < 0 || index >= static_cast<DeviceHandle>(handles_.size())) return 0;
    return handles_[static_cast<std::size_t>(index)].waiting.size();
}

// The path is not used; claims are per interface. Claiming again through the same handle succeeds.
// If another open handle holds a claim, the result is heldByAnother with sharingViolation set.
UnitClaim SimTransport::claimUnit(DeviceHandle handle, const std::u16string&) {
    OpenHandle* open = lookUp(handle, "claimUnit");
    if (open == nullptr) return UnitClaim::unavailable;
    for (const OpenHandle& other : handles_) {
        if (&other != open && other.open && other.claimed && other.interfaceIndex == open->interfaceIndex) {
            simLastError = simError::sharingViolation;
            return UnitClaim::heldByAnother;
        }
    }
    open->claimed = true;
    return UnitClaim::claimed;
}

// Drops only the reports copied to this handle; the unit's own pending reply is untouched.
void SimTransport::discardPendingReports(DeviceHandle handle) {
    OpenHandle* open = lookUp(handle, "discardPendingReports");
    if (open != nullptr) open->waiting.clear();
}

// The slot stays in handles_ for open to reuse. Clearing claimed and waiting keeps a reuse from
// inheriting them. closes counts even for a dead handle.
void SimTransport::close(DeviceHandle handle) {
    OpenHandle* open = lookUp(handle, "close");
    if (open == nullptr) return;
    open->open = false;
    open->claimed = false;
    open->waiting.clear();
    ++interfaces_[open->interfaceIndex]->closes;
}

std::uint32_t SimTransport::lastError() { return simLastError; }

// Only accessDenied counts, which is also openError's default.
bool SimTransport::isPermissionError(std::uint32_t error) { return error == simError::accessDenied; }

// An unknown or pulled-out path gives empty names.
UsbNames SimTransport::usbNamesOf(const std::u16string& path) {
    const SimInterface* named = find(path);
    return named != nullptr && named->present ? named->usb : UsbNames{};
}

// Starts from a zero-filled frame of reportFrameSize bytes. Bytes of rest that do not fit after
// the two header bytes are dropped.
std::vector<std::uint8_t> simReplyFrame(std::uint8_t command, const std::vector<std::uint8_t>& rest) {
    std::vector<std::uint8_t> reply(reportFrameSize, 0);
    reply[0] = replyReportId;
    reply[1] = command;
    // The bound i + 2 < reply.size() stops the copy at the frame's last byte.
    for (std::size_t i = 0; i < rest.size() && i + 2 < reply.size(); ++i) reply[i + 2] = rest[i];
    return reply;
}
