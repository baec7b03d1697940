// One program at a time: the hidraw backend claims a unit with a lock on its open file, which
// the kernel keeps for the FUSE node as for a real one. A unit that another open file holds
// is refused, noted by discovery and sent nothing; once the holder closes, it can be had.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "link/discovery.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/hidraw_fuse_fixture.h"
#include "tests/hidraw/other_program_claim.h"

namespace {

using HidrawClaimTest = HidrawFuseTest;

TEST_F(HidrawClaimTest, ASecondHandleIsRefusedUntilTheFirstCloses) {
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, nullptr, 0}));
    HidrawTransport backend(generousTimeoutMs);

    const DeviceHandle first = backend.open(node_->path16());
    const DeviceHandle second = backend.open(node_->path16());
    ASSERT_NE(first, invalidDeviceHandle);
    ASSERT_NE(second, invalidDeviceHandle);
    EXPECT_EQ(backend.claimUnit(first, node_->path16()), UnitClaim::claimed);
    EXPECT_EQ(backend.claimUnit(second, node_->path16()), UnitClaim::heldByAnother);
    EXPECT_EQ(backend.lastError(), static_cast<std::uint32_t>(EWOULDBLOCK));

    backend.close(first);
    EXPECT_EQ(backend.claimUnit(second, node_->path16()), UnitClaim::claimed);
    backend.close(second);
}

TEST_F(HidrawClaimTest, DiscoveryNotesAHeldUnitSendsItNothingAndTakesItOnceFree) {
    SimulatedUnit unit;
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, &unit, 0}));
    useBackend(generousTimeoutMs);
    OtherProgramClaim otherProgram(node_->path());
    ASSERT_TRUE(otherProgram.holds());

    DiscoveryNotes notes;
    EXPECT_EQ(findAndOpenUnit(connection_, &notes), resultUnitNotFound);
    EXPECT_TRUE(notes.unitInUse);
    EXPECT_EQ(notes.unitInUsePath, node_->path16());
    EXPECT_FALSE(unitIsOpen(connection_));
    EXPECT_EQ(findAndOpenUnitAt(connection_, node_->path16(), &notes), resultUnitNotFound);
    EXPECT_TRUE(notes.unitInUse) << "still held when tried again alone";
    EXPECT_TRUE(node_->writtenReports().empty()) << "nothing may be sent to a unit another program holds";

    otherProgram.release();
    ASSERT_EQ(findAndOpenUnitAt(connection_, node_->path16(), &notes), resultOk);
    EXPECT_FALSE(notes.unitInUse);
    EXPECT_EQ(connection_.unitFirmwareVersion, unit.config().unitFirmwareVersion);
    // Held now by this program for as long as it is open: another program is refused.
    OtherProgramClaim latecomer(node_->path());
    EXPECT_FALSE(latecomer.holds());
}

}  // namespace
