// The hidraw backend's real system calls against a hidraw node served through FUSE, with a
// simulated programming unit behind it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/commands.h"
#include "link/device_table.h"
#include "link/discovery.h"
#include "link/hidraw/hidraw_transport.h"
#include "link/keep_alive.h"
#include "link/unit_connection.h"
#include "sim/counting_clock.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/fuse_hidraw_node.h"
#include "tests/hidraw/hidraw_fuse_fixture.h"

namespace {

// A reference to the shared descriptor, so every test here serves the same bytes and the malformed
// case slices a prefix of it.
const std::vector<std::uint8_t>& unitDescriptor = unitReportDescriptor;

// Identification sends three requests before the five commands the test issues, which is why the
// command order below begins with the identity, ESC info and ESC type queries.
TEST_F(HidrawFuseTest, IdentifiesTheUnitAndRunsCommandsThroughTheNode) {
    SimulatedUnit unit;
    SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, tuneCubeIds, &unit, 0}));
    useBackend(generousTimeoutMs);

    ASSERT_EQ(findAndOpenUnit(connection_), resultOk);
    EXPECT_EQ(connection_.outputReportLength, 60u);
    EXPECT_EQ(connection_.inputReportLength, 60u);
    EXPECT_EQ(connection_.productId, tuneCubeProductId);
    EXPECT_EQ(std::u16string(connection_.devicePath), node_->path16());
    EXPECT_EQ(connection_.unitBootMode, 0);
    EXPECT_EQ(connection_.escLinkState, 3);
    EXPECT_EQ(connection_.unitFirmwareVersion, unit.config().unitFirmwareVersion);
    EXPECT_EQ(escTypeCode(connection_), unit.config().escTypeCode);
    EXPECT_EQ(escBootloaderVersion(connection_), unit.config().escBootloaderVersion);
    EXPECT_EQ(escFirmwareVersion(connection_), unit.config().escFirmwareVersion);

    EXPECT_EQ(setSystemLock(connection_, 1), resultOk);
    EXPECT_EQ(setEscWriteProtection(connection_, 0), resultOk);
    EXPECT_EQ(eraseEscFirmware(connection_), resultOk);
    EXPECT_EQ(setWriteAddress(connection_), resultOk);
    std::uint8_t block[48];
    // Bytes 0xA0 to 0xCF, all distinct, so any byte the unit stores out of place or drops shows in
    // the comparison with its written image.
    for (std::uint8_t i = 0; i < sizeof block; ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
    EXPECT_EQ(writeDataBlock(connection_, block, 12), resultOk);

    EXPECT_TRUE(unit.systemLocked());
    EXPECT_EQ(unit.writtenImage(), std::vector<std::uint8_t>(block, block + sizeof block));
    EXPECT_TRUE(unit.violations.empty()) << unit.violations.front();

    // Every request left the backend whole: 60 bytes, report id 1, in command order.
    const auto written = node_->writtenReports();
    const std::vector<std::uint8_t> commandOrder = {
        command::queryIdentity,         command::readEscInfo,      command::readEscType,     command::setSystemLock,
        command::setEscWriteProtection, command::eraseEscFirmware, command::setWriteAddress, command::writeDataBlock};
    // Checked before the loop, so indexing the command order by the written count stays in range.
    ASSERT_EQ(written.size(), commandOrder.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        ASSERT_EQ(written[i].size(), 60u);
        EXPECT_EQ(written[i][0], requestReportId);
        EXPECT_EQ(written[i][1], commandOrder[i]);
    }
}

// The node reports the tunepuck product id, unlike the tune cube ids the other tests serve, so a
// matching value can only have come through the attributes ioctl.
TEST_F(HidrawFuseTest, ReadsAttributesAndCapabilitiesWithTheHidrawIoctls) {
    SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, {unitVendorId, tunepuckProductId}, nullptr, 0}));
    HidrawTransport backend(generousTimeoutMs);

    const DeviceHandle handle = backend.open(node_->path16());
    ASSERT_NE(handle, invalidDeviceHandle) << "open failed, errno " << backend.lastError();
    HidAttributes attributes;
    ASSERT_TRUE(backend.getAttributes(handle, attributes));
    EXPECT_EQ(attributes.vendorId, unitVendorId);
    EXPECT_EQ(attributes.productId, tunepuckProductId);
    HidCapabilities capabilities;
    ASSERT_TRUE(backend.getCapabilities(handle, capabilities));
    EXPECT_EQ(capabilities.inputReportByteLength, 60u);
    EXPECT_EQ(capabilities.outputReportByteLength, 60u);
    backend.close(handle);
}

// A request that does not reach the unit whole is a failed write, with the system's reason.
TEST_F(HidrawFuseTest, ARefusedOrShortWriteIsAFailedWrite) {
    // The optional fault is armed on that case's unit, and writeTakes 59 makes the node accept one
    // byte less than the 60-byte request.
    struct Case {
        const char* what;
        std::optional<SimFault> fault;
        std::size_t writeTakes;
        std::uint32_t expectedError;
    };
    SimFault refused = SimFault::at(SimFaultKind::writeFails, command::queryIdentity);
    refused.errorCode = EPIPE;
    const Case cases[] = {
        {"refused by the device", refused, 0, EPIPE},
        {"pulled out as it is written", SimFault::at(SimFaultKind::unplugAtRequest, command::queryIdentity), 0, ENODEV},
        {"cut short by one byte", std::nullopt, 59, EIO},
    };
    // Each case gets a fresh unit, node and backend. A skip inside the loop returns from the whole
    // test, so the remaining cases are skipped with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedUnit unit;
        if (c.fault) unit.addFault(*c.fault);
        SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, tuneCubeIds, &unit, 0, c.writeTakes}));
        useBackend(generousTimeoutMs);

        // A write that returns 59 of 60 bytes sets no errno, so the backend itself supplies EIO
        // for a short write, while the refused and pulled cases pass the system's EPIPE and ENODEV
        // through.
        EXPECT_EQ(findAndOpenUnit(connection_), resultWriteFailed);
        EXPECT_EQ(lastSystemError(), c.expectedError);
        EXPECT_EQ(unit.requestCount(command::queryIdentity), 0u) << "the unit never took the request";
        // Reset before the next serve, so the next case starts from an empty connection and an
        // unmounted node.
        resetConnection(connection_);
        node_.reset();
    }
}

TEST_F(HidrawFuseTest, MalformedDescriptorLeavesCapabilitiesUnavailable) {
    SimulatedUnit unit;
    // Cut inside the report count item.
    const std::vector<std::uint8_t> cut(unitDescriptor.begin(), unitDescriptor.begin() + 17);
    SERVE_OR_SKIP((FuseNodeConfig{cut, tuneCubeIds, &unit, 0}));
    useBackend(generousTimeoutMs);

    // Without lengths discovery gives up with resultNoUnit before writing anything, and the EINVAL
    // comes from the failed capability parse.
    EXPECT_EQ(findAndOpenUnit(connection_), resultNoUnit);
    EXPECT_TRUE(unitIsOpen(connection_)) << "the unit stays open for the caller to decide";
    EXPECT_EQ(lastSystemError(), static_cast<std::uint32_t>(EINVAL));
    EXPECT_TRUE(node_->writtenReports().empty()) << "nothing may be sent without lengths";
}

TEST_F(HidrawFuseTest, SilentUnitEndsTheBoundedWaitWithATimeout) {
    SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, tuneCubeIds, nullptr, 0}));
    // A 20 ms bound and no reply queued: the single identity request times out, and no retry
    // follows it.
    useBackend(20);

    EXPECT_EQ(findAndOpenUnit(connection_), resultReadFailed);
    EXPECT_EQ(lastSystemError(), static_cast<std::uint32_t>(ETIMEDOUT));
    EXPECT_EQ(node_->writtenReports().size(), 1u) << "the identity request went out once";
}

// Counts its servings and may act on one of them, as the window does while the link waits.
class CountingKeeper final : public WindowKeeper {
public:
    // The act fires once, on the serving whose count equals actAt. With actAt left at 0 it never
    // fires, because the count is already 1 at the first check.
    void serveWindowSystem() override {
        ++servings;
        if (servings == actAt && act) act();
    }
    int servings = 0;
    int actAt = 0;
    std::function<void()> act;
};

// Trace: the first serving finds nothing, the second queues the reply, and the next wait returns
// it, so the servings stay at 2 and the read succeeds within the generous bound.
TEST_F(HidrawFuseTest, TheReplyWaitServesTheWindowAndStillTakesALateReply) {
    SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, tuneCubeIds, nullptr, 0}));
    CountingKeeper keeper;
    useWindowKeeper(&keeper);
    HidrawTransport backend(generousTimeoutMs);
    const DeviceHandle handle = backend.open(node_->path16());
    ASSERT_NE(handle, invalidDeviceHandle);
    const std::uint8_t request[60] = {requestReportId, command::queryIdentity};
    ASSERT_TRUE(backend.writeReport(handle, request, sizeof request));

    // The unit answers only after the window has been served twice.
    std::vector<std::uint8_t> lateReply(60, 0);
    lateReply[0] = replyReportId;
    lateReply[1] = command::queryIdentity;
    keeper.actAt = 2;
    keeper.act = [&] { node_->queueReply(lateReply); };
    std::uint8_t reply[60] = {};
    const bool received = backend.readReport(handle, reply, sizeof reply);
    useWindowKeeper(nullptr);
    backend.close(handle);

    ASSERT_TRUE(received) << "errno " << backend.lastError();
    EXPECT_EQ(std::vector<std::uint8_t>(reply, reply + sizeof reply), lateReply);
    EXPECT_EQ(keeper.servings, 2);
}

// Simulated time under the reply wait: the node is asked without waiting, and a slice with
// nothing to read takes exactly the time it asked for, however busy the machine is.
class SimulatedReplyWait : public ReplyWait {
public:
    std::chrono::steady_clock::time_point now() override { return now_; }
    // Asks the node with a zero timeout. Only an empty answer advances the clock, and by the full
    // slice asked for, so the test's timing does not depend on how long the machine takes.
    int poll(pollfd& waiting, int milliseconds) override {
        const int ready = ::poll(&waiting, 1, 0);
        if (ready == 0) now_ += std::chrono::milliseconds(milliseconds);
        return ready;
    }

private:
    std::chrono::steady_clock::time_point now_{};
};

TEST_F(HidrawFuseTest, ASilentUnitsWholeWaitIsServedInSlices) {
    SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, tuneCubeIds, nullptr, 0}));
    CountingKeeper keeper;
    useWindowKeeper(&keeper);
    // Five keep-alive intervals make five slices. A serving follows each of the first four, so
    // four servings are expected, and the clock ends at exactly five intervals.
    constexpr std::uint32_t timeoutMs = 5 * keepAliveIntervalMs;
    useBackend(timeoutMs);
    SimulatedReplyWait replyWait;
    backend_->useReplyWait(replyWait);
    const CommandResult result = findAndOpenUnit(connection_);
    useWindowKeeper(nullptr);

    EXPECT_EQ(result, resultReadFailed);
    EXPECT_EQ(lastSystemError(), static_cast<std::uint32_t>(ETIMEDOUT));
    // One serving after each full slice but the last, and the whole timeout waited.
    EXPECT_EQ(keeper.servings, static_cast<int>(timeoutMs / keepAliveIntervalMs) - 1);
    // Time moves only inside the simulated poll, so this equals the sum of the slices that found
    // nothing.
    EXPECT_EQ(replyWait.now().time_since_epoch(), std::chrono::milliseconds(timeoutMs));
}

// An empty handler, so SIGUSR1 interrupts the poll instead of ending the process.
void ignoreSignal(int) {}

TEST_F(HidrawFuseTest, SignalDuringTheWaitDoesNotEndIt) {
    SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, tuneCubeIds, nullptr, 0}));
    HidrawTransport backend(generousTimeoutMs);
    const DeviceHandle handle = backend.open(node_->path16());
    ASSERT_NE(handle, invalidDeviceHandle);
    const std::uint8_t request[60] = {requestReportId, command::queryIdentity};
    ASSERT_TRUE(backend.writeReport(handle, request, sizeof request));

    // A handler without SA_RESTART, so the wait really returns EINTR.
    struct sigaction interrupting {};
    interrupting.sa_handler = ignoreSignal;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &interrupting, &previous), 0);

    // Once the reader waits, interrupt it; once it waits again, answer. The helper gives up as
    // soon as the read has ended, so a reader that stops at the signal cannot hang the test.
    const pthread_t reader = pthread_self();
    std::vector<std::uint8_t> lateReply(60, 0);
    lateReply[0] = replyReportId;
    lateReply[1] = command::queryIdentity;
    lateReply[3] = 0x42;
    std::atomic<bool> readEnded{false};
    std::thread unit([&] {
        while (node_->pollRequests() < 1 && !readEnded) std::this_thread::yield();
        const unsigned before = node_->pollRequests();
        pthread_kill(reader, SIGUSR1);
        while (node_->pollRequests() <= before && !readEnded) std::this_thread::yield();
        node_->queueReply(lateReply);
    });

    std::uint8_t reply[60] = {};
    const bool received = backend.readReport(handle, reply, sizeof reply);
    const std::uint32_t error = backend.lastError();
    // Set only after readReport has returned, which releases the helper from either loop so the
    // join cannot hang.
    readEnded = true;
    unit.join();
    sigaction(SIGUSR1, &previous, nullptr);
    backend.close(handle);

    ASSERT_TRUE(received) << "errno " << error;
    EXPECT_EQ(std::vector<std::uint8_t>(reply, reply + sizeof reply), lateReply);
    EXPECT_GE(node_->pollRequests(), 3u) << "the wait was resumed after the signal";
}

TEST_F(HidrawFuseTest, OnlyNodesListedAsUnitsAreOpenedAndARefusedOneIsNoted) {
    struct Case {
        const char* what;
        HidAttributes udevIds;
        int openError;
        bool opened;  // whether discovery tries the node at all
        bool noted;
    };
    // Trace: EACCES and EPERM on unit ids are noted as closed to the user. EIO on unit ids is not
    // noted. Zero ids are tried but not noted. Other products and vendors are never opened.
    const Case cases[] = {
        {"unit, access denied", {unitVendorId, tunepuckProductId}, EACCES, true, true},
        {"unit, not permitted", {unitVendorId, tuneCubeProductId}, EPERM, true, true},
        {"unit, other failure", {unitVendorId, tuneCubeProductId}, EIO, true, false},
        {"ids unknown to udev", {0, 0}, EACCES, true, false},
        {"other product of the vendor", {unitVendorId, 3}, EACCES, false, false},
        {"other vendor", {0x046D, tuneCubeProductId}, EACCES, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SERVE_OR_SKIP((FuseNodeConfig{unitDescriptor, c.udevIds, nullptr, c.openError}));
        useBackend(generousTimeoutMs, c.udevIds);
        DiscoveryNotes notes;
        errno = 0;
        // An open of a missing path leaves ENOENT as the last error, so a discovery that opens no
        // node is seen leaving it unchanged.
        backend_->open(u"/nonexistent/hidraw-before");  // a known last error before discovery

        EXPECT_EQ(findAndOpenUnit(connection_, &notes), resultUnitNotFound);
        // For a node that is tried, the last error is the open error the node was configured to
        // fail with. For a node that is skipped, ENOENT from the earlier open remains.
        EXPECT_EQ(lastSystemError(), static_cast<std::uint32_t>(c.opened ? c.openError : ENOENT));
        EXPECT_EQ(notes.unitClosedToUser, c.noted);
        // Unmounts this case's node before the next serve replaces it.
        node_.reset();
    }
}

}  // namespace
