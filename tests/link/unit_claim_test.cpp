// One program per unit: discovery claims a unit before it sends anything, passes over a unit
// that another program holds, and every exchange reads the reply to its own request, whatever
// waited on the handle before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/commands.h"
#include "link/discovery.h"
#include "link/report_exchange.h"
#include "sim/forwarding_transport.h"
#include "tests/link/link_fixture.h"

namespace {

const std::u16string secondUnitPath = u"/dev/hidraw-sim-unit-2";

class UnitClaimTest : public LinkTest {
protected:
    // Another program with the unit open and claimed.
    DeviceHandle holdElsewhere(const std::u16string& path = unitPath) {
        const DeviceHandle other = sim.open(path);
        EXPECT_NE(other, invalidDeviceHandle);
        EXPECT_EQ(sim.claimUnit(other, path), UnitClaim::claimed);
        return other;
    }
};

TEST_F(UnitClaimTest, AUnitThatAnotherProgramHoldsIsPassedOverWithoutARequest) {
    SimInterface& unit = sim.addUnit(unitPath);
    const DeviceHandle other = holdElsewhere();

    DiscoveryNotes notes;
    EXPECT_EQ(findAndOpenUnit(connection, &notes), resultUnitNotFound);
    EXPECT_TRUE(notes.unitInUse);
    EXPECT_EQ(notes.unitInUsePath, unitPath);
    EXPECT_FALSE(unitIsOpen(connection));
    EXPECT_EQ(unit.writeAttempts, 0u);
    EXPECT_EQ(sim.openHandleCount(), 1u) << "only the other program's handle stays open";

    // Once the other program lets go, the same unit is claimed and identified.
    sim.close(other);
    EXPECT_EQ(findAndOpenUnitAt(connection, unitPath, &notes), resultOk);
    EXPECT_FALSE(notes.unitInUse);
    EXPECT_TRUE(unitIsOpen(connection));
}

TEST_F(UnitClaimTest, WithTheFirstUnitHeldTheNextOneIsTaken) {
    sim.addUnit(unitPath);
    SimInterface& second = sim.addUnit(secondUnitPath);
    const DeviceHandle other = holdElsewhere();

    DiscoveryNotes notes;
    EXPECT_EQ(findAndOpenUnit(connection, &notes), resultOk);
    EXPECT_EQ(std::u16string(connection.devicePath), secondUnitPath);
    EXPECT_GT(second.writes, 0u);
    resetConnection(connection);
    sim.close(other);
}

TEST_F(UnitClaimTest, AnIdentifiedUnitIsHeldUntilTheRecordIsReset) {
    openUnit();
    const DeviceHandle other = sim.open(unitPath);
    EXPECT_EQ(sim.claimUnit(other, unitPath), UnitClaim::heldByAnother);
    resetConnection(connection);
    EXPECT_EQ(sim.claimUnit(other, unitPath), UnitClaim::claimed);
    sim.close(other);
}

TEST_F(UnitClaimTest, TryingOnePathAgainTouchesNoOtherDevice) {
    SimInterface& mouse = sim.addDevice(u"/dev/hidraw-mouse", 0x046D, 0xC077);
    SimInterface& first = sim.addUnit(secondUnitPath);
    sim.addUnit(unitPath);
    const DeviceHandle other = holdElsewhere();

    DiscoveryNotes notes;
    EXPECT_EQ(findAndOpenUnitAt(connection, unitPath, &notes), resultUnitNotFound);
    EXPECT_TRUE(notes.unitInUse);
    EXPECT_EQ(findAndOpenUnitAt(connection, u"/dev/hidraw-gone", &notes), resultUnitNotFound);
    EXPECT_FALSE(notes.unitInUse);
    EXPECT_EQ(findAndOpenUnitAt(connection, u"/dev/hidraw-mouse", &notes), resultUnitNotFound);
    EXPECT_EQ(mouse.closes, mouse.opens);
    EXPECT_EQ(first.openAttempts, 0u);
    sim.close(other);
}

// A platform that cannot claim (a file system without locks, say) still lets the unit be used.
TEST_F(UnitClaimTest, AClaimThePlatformCannotMakeLeavesTheUnitUsable) {
    class NoClaims final : public ForwardingTransport {
    public:
        using ForwardingTransport::ForwardingTransport;
        UnitClaim claimUnit(DeviceHandle, const std::u16string&) override { return UnitClaim::unavailable; }
    } noClaims(sim);
    ScopedHidTransport inUse(noClaims);
    sim.addUnit(unitPath);
    EXPECT_EQ(findAndOpenUnit(connection), resultOk);
    resetConnection(connection);
}

// Replies carry no sequence number: what waits on the handle before a request must never be
// taken as its answer. Each case leaves reports waiting, then reads the ESC info block, which
// must come out as the unit holds it.
TEST_F(UnitClaimTest, AReplyThatWaitedBeforeTheRequestIsNeverTaken) {
    const struct {
        const char* name;
        std::vector<std::vector<std::uint8_t>> waiting;
    } cases[] = {
        {"an identity reply to another program", {simReplyFrame(command::queryIdentity, {0, 0, 3, 0})}},
        {"a lock refusal", {simReplyFrame(escErrorMarker, {0, 0, 0x34, 0x12})}},
        {"block acknowledgements", {simReplyFrame(command::writeDataBlock), simReplyFrame(command::writeDataBlock)}},
        {"more than a handle keeps", std::vector<std::vector<std::uint8_t>>(70, simReplyFrame(command::setSystemLock))},
    };
    SimInterface& unit = openUnit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& report : c.waiting) sim.queueReportOnOpenHandles(unitPath, report);
        ASSERT_GT(sim.waitingReports(connection.handle), 0u);
        std::uint8_t info[32] = {};
        EXPECT_EQ(readEscInfo(connection, info), resultOk);
        EXPECT_TRUE(std::equal(std::begin(info), std::end(info), unit.simUnit().escInfoBlock().begin()));
        EXPECT_EQ(unit.staleRepliesTaken, 0u);
    }
}

// The unit answers a request only after the read gave up; the answer arrives before the next
// request and must not be read as its reply.
TEST_F(UnitClaimTest, ALateReplyAfterATimeoutIsNotTakenByTheNextRequest) {
    SimInterface& unit = openUnit();
    unit.simUnit().addFault(SimFault::at(SimFaultKind::noReply, command::readEscType));
    std::uint8_t type[40] = {};
    EXPECT_EQ(readEscType(connection, type), resultReadFailed);
    sim.queueReportOnOpenHandles(unitPath, simReplyFrame(command::readEscType, {0, 0, 0xEE, 0xEE}));

    std::uint8_t info[32] = {};
    EXPECT_EQ(readEscInfo(connection, info), resultOk);
    EXPECT_TRUE(std::equal(std::begin(info), std::end(info), unit.simUnit().escInfoBlock().begin()));
    EXPECT_EQ(unit.staleRepliesTaken, 0u);
}

// Another program that talks to the unit without a claim (an older version, a generic HID
// tool) leaves its replies on this program's handle too.
TEST_F(UnitClaimTest, RepliesToAnUnclaimedNeighbourAreDropped) {
    SimInterface& unit = openUnit();
    const DeviceHandle neighbour = sim.open(unitPath);
    std::vector<std::uint8_t> request = frameOf({requestReportId, command::queryIdentity});
    ASSERT_TRUE(sim.writeReport(neighbour, request.data(), 60));
    std::uint8_t reply[60];
    ASSERT_TRUE(sim.readReport(neighbour, reply, 60));
    EXPECT_EQ(sim.waitingReports(connection.handle), 1u);

    std::uint8_t info[32] = {};
    EXPECT_EQ(readEscInfo(connection, info), resultOk);
    EXPECT_TRUE(std::equal(std::begin(info), std::end(info), unit.simUnit().escInfoBlock().begin()));
    EXPECT_EQ(unit.staleRepliesTaken, 0u);
    sim.close(neighbour);
}

}  // namespace
