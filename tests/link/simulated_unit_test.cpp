// The simulated unit keeps the real unit's rules, so a test can trust a clean run.
#include <algorithm>
#include <functional>

#include "link/commands.h"
#include "link_fixture.h"

namespace {

// Fixture for checking the simulated unit itself. It adds a test image and the complete update
// sequence on top of the shared link fixture.
class SimulatedUnitTest : public LinkTest {
protected:
    // Each byte is i * 13 + 5 truncated to 8 bits, so neighbouring blocks differ. For example,
    // byte 0 is 5, byte 1 is 18 and byte 20 is 265, stored as 9. A block landing at the wrong
    // address would therefore change the written image.
    std::vector<std::uint8_t> image(std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
        return bytes;
    }

    // The whole update sequence through the link, 12 words per block; it stops at the first
    // step that fails, as the updater does.
    CommandResult update(const std::vector<std::uint8_t>& bytes) {
        // Each step runs only if every step before it returned resultOk, so the first failure's
        // code is the one returned.
        CommandResult step = setSystemLock(connection, 1);
        if (step == resultOk) step = setEscWriteProtection(connection, 0);
        if (step == resultOk) step = eraseEscFirmware(connection);
        if (step == resultOk) step = setWriteAddress(connection);
        if (step != resultOk) return step;
        // Each pass sends at most 48 bytes, which is 12 words. With 1000 bytes, offset 960 leaves
        // 40 bytes, sent as 10 words. Integer division drops a tail that is not a whole word.
        for (std::size_t offset = 0; offset < bytes.size(); offset += 48) {
            const auto words = static_cast<std::uint32_t>(std::min<std::size_t>(48, bytes.size() - offset) / 4);
            const CommandResult written = writeDataBlock(connection, bytes.data() + offset, words);
            if (written != resultOk) return written;
        }
        // The result of turning write protection back on is ignored. Only the unlock result
        // decides the outcome once every block was written.
        setEscWriteProtection(connection, 1);
        return setSystemLock(connection, 0);
    }
};

TEST_F(SimulatedUnitTest, AnUpdateByTheRulesLandsTheImageInTheFlash) {
    SimInterface& unit = openUnit();
    const auto bytes = image(1000);  // 20 blocks of 48 bytes and one of 40
    ASSERT_EQ(update(bytes), resultOk);
    EXPECT_EQ(unit.simUnit().writtenImage(), bytes);
    EXPECT_EQ(unit.simUnit().blocksWritten(), 21u);
    EXPECT_TRUE(unit.simUnit().escWriteProtected());
    EXPECT_FALSE(unit.simUnit().systemLocked());

    // Bytes 4 and 5 are read low byte first, so an erased ESC shows both bytes as 0xFF.
    std::uint8_t info[32];
    ASSERT_EQ(readEscInfo(connection, info), resultOk);
    EXPECT_EQ(info[4] | info[5] << 8, 0xFFFF) << "an erased ESC reports no firmware";
}

// Requests out of order: the unit refuses them and records each breach.
struct Breach {
    // Used as the parameterised test's name suffix, so it must be unique and a valid identifier.
    const char* name;
    std::function<CommandResult(UnitConnection&)> misuse;
    const char* expectedText;
    // Set when the misuse runs an erase before the refused request, so the flash is expected to
    // differ from its state before.
    bool erasesOnTheWay;
};

class SimulatedUnitBreachTest : public SimulatedUnitTest, public ::testing::WithParamInterface<Breach> {};

// Only the first three bytes are set; the other 45 are zero.
const std::uint8_t someBlock[48] = {1, 2, 3};

TEST_P(SimulatedUnitBreachTest, IsRefusedAndRecorded) {
    // Each case breaks a rule on purpose, and TearDown would otherwise fail on the non-empty
    // violation report.
    checkRules = false;
    SimInterface& unit = openUnit();
    const std::vector<std::uint8_t> flashBefore = unit.simUnit().flash();

    // The refused status travels back through the link unchanged as the command's result.
    EXPECT_EQ(GetParam().misuse(connection), static_cast<CommandResult>(simRefusedStatus));
    ASSERT_EQ(unit.simUnit().violations.size(), 1u);
    EXPECT_NE(unit.simUnit().violations[0].find(GetParam().expectedText), std::string::npos)
        << unit.simUnit().violations[0];
    EXPECT_NE(sim.violationReport(), "");
    EXPECT_EQ(unit.simUnit().bytesWritten(), 0u);
    // When the misuse erased first, the flash legitimately changed, so the comparison with the
    // earlier contents is skipped.
    if (!GetParam().erasesOnTheWay) {
        EXPECT_EQ(unit.simUnit().flash(), flashBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OutOfOrder, SimulatedUnitBreachTest,
    ::testing::Values(Breach{"protectionWithoutLock", [](UnitConnection& c) { return setEscWriteProtection(c, 0); },
                             "without the system lock", false},
                      Breach{"eraseWithoutLock", [](UnitConnection& c) { return eraseEscFirmware(c); },
                             "without the system lock", false},
                      Breach{"eraseWhileProtected",
                             [](UnitConnection& c) {
                                 // Results of the preparing steps are ignored; only the last
                                 // request is the breach, and exactly one violation is expected.
                                 setSystemLock(c, 1);
                                 return eraseEscFirmware(c);
                             },
                             "write-protected", false},
                      Breach{"addressBeforeErase",
                             [](UnitConnection& c) {
                                 setSystemLock(c, 1);
                                 setEscWriteProtection(c, 0);
                                 return setWriteAddress(c);
                             },
                             "before", false},
                      Breach{"blockBeforeAddress",
                             [](UnitConnection& c) {
                                 setSystemLock(c, 1);
                                 setEscWriteProtection(c, 0);
                                 // This erase succeeds, which is why this case alone sets
                                 // erasesOnTheWay.
                                 eraseEscFirmware(c);
                                 return writeDataBlock(c, someBlock, 12);
                             },
                             "data block 1 before the write address", true}),
    [](const ::testing::TestParamInfo<Breach>& info) { return std::string(info.param.name); });

// Reports that break the exchange itself, written straight to the unit: each is recorded, so a
// link that sent them would fail every test that uses the unit.
struct RawBreach {
    const char* name;
    std::vector<std::uint8_t> leading;  // the request's first bytes; zeros after them
    std::uint32_t length;               // bytes written
    bool prepareFlash;                  // lock, unprotect, erase and address set first
    bool requestTwice;                  // a second request before the first reply is read
    bool readFirst;                     // a reply read before any request
    const char* expectedText;
};

class SimulatedUnitRawBreachTest : public SimulatedUnitTest, public ::testing::WithParamInterface<RawBreach> {};

// Writes reports straight to the simulated unit, bypassing the link. Faults the link itself would
// never produce can be provoked this way.
TEST_P(SimulatedUnitRawBreachTest, IsRecorded) {
    checkRules = false;
    const RawBreach& row = GetParam();
    SimInterface& unit = openUnit();
    // Block cases need the unit ready for data. Otherwise the refusal would name the missing
    // preparation rather than the malformed block.
    if (row.prepareFlash) {
        ASSERT_EQ(setSystemLock(connection, 1), resultOk);
        ASSERT_EQ(setEscWriteProtection(connection, 0), resultOk);
        ASSERT_EQ(eraseEscFirmware(connection), resultOk);
        ASSERT_EQ(setWriteAddress(connection), resultOk);
    }
    ASSERT_TRUE(unit.simUnit().violations.empty());
    SimulatedUnit& raw = unit.simUnit();
    std::uint8_t reply[60] = {};
    // Reads a reply before any request, which is itself the breach in the replyWithoutRequest
    // case.
    if (row.readFirst) raw.sendReply(reply, sizeof reply);
    const std::vector<std::uint8_t> request = frameOf(row.leading);
    // The length comes from the row, so 59 produces a short report while the buffer still holds a
    // full 60.
    raw.receiveRequest(request.data(), row.length);
    // The first reply stays unread, so the repeated request is the one recorded.
    if (row.requestTwice) raw.receiveRequest(request.data(), row.length);

    ASSERT_EQ(raw.violations.size(), 1u);
    EXPECT_NE(raw.violations[0].find(row.expectedText), std::string::npos) << raw.violations[0];
    // No case may reach the flash, not even those prepared for block writes.
    EXPECT_EQ(raw.bytesWritten(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, SimulatedUnitRawBreachTest,
    ::testing::Values(
        RawBreach{"shortReport", {1, 0x08}, 59, false, false, false, "request of 59 bytes"},
        RawBreach{"wrongReportId", {2, 0x08}, 60, false, false, false, "report id 2 instead of 1"},
        RawBreach{"identityWithLength", {1, 0x08, 5}, 60, false, false, false, "identity request with length byte 5"},
        RawBreach{
            "requestWhileReplyUnread", {1, 0x08}, 60, false, true, false, "while the previous reply was still unread"},
        RawBreach{"replyWithoutRequest", {1, 0x08}, 60, false, false, true, "reply read without a request"},
        RawBreach{"blockOfPartWords", {1, 0x1B, 6}, 60, true, false, false, "with length byte 6, not whole words"},
        RawBreach{"blockPastThePayload",
                  {1, 0x1B, 60},
                  60,
                  true,
                  false,
                  false,
                  "with length byte 60, not whole words up to 56"}),
    [](const ::testing::TestParamInfo<RawBreach>& info) { return std::string(info.param.name); });

// Skips identification so the record can carry a 40-byte output report, which real discovery might
// refuse.
TEST_F(SimulatedUnitTest, ABlockLongerThanItsReportIsABreach) {
    checkRules = false;
    SimUnitConfig shortOutput;
    shortOutput.outputReportLength = 40;  // room for 36 block bytes, not 48
    SimInterface& unit = openUnitPastIdentification(shortOutput);
    ASSERT_EQ(setSystemLock(connection, 1), resultOk);
    ASSERT_EQ(setEscWriteProtection(connection, 0), resultOk);
    ASSERT_EQ(eraseEscFirmware(connection), resultOk);
    ASSERT_EQ(setWriteAddress(connection), resultOk);
    // 9 words are 36 bytes and fit the report. The 12-word block that follows is 48 bytes and does
    // not.
    EXPECT_EQ(writeDataBlock(connection, someBlock, 9), resultOk);
    EXPECT_NE(writeDataBlock(connection, someBlock, 12), resultOk);
    ASSERT_EQ(unit.simUnit().violations.size(), 1u);
    EXPECT_NE(unit.simUnit().violations[0].find("in a report of 40"), std::string::npos);
    // Only the first, fitting block reached the flash.
    EXPECT_EQ(unit.simUnit().bytesWritten(), 36u);
}

TEST_F(SimulatedUnitTest, FaultsFireOnceAtTheirOccurrence) {
    SimInterface& unit = openUnit();
    // Arms an error reply for the second request with code 0x0B.
    unit.simUnit().addFault(SimFault::errorAt(0x0B, 0x0505, 2));
    EXPECT_EQ(setSystemLock(connection, 1), resultOk);
    EXPECT_EQ(setSystemLock(connection, 1), resultStateNotConfirmed) << "an error reply's byte 3 is 0";
    EXPECT_EQ(setSystemLock(connection, 1), resultOk);
    // All three requests reached the unit, so the fault replaced one reply without swallowing its
    // request.
    EXPECT_EQ(unit.simUnit().requestCount(0x0B), 3u);
}

TEST_F(SimulatedUnitTest, FaultsOnOneCommandEachFireAtTheirOwnOccurrence) {
    SimInterface& unit = openUnit();
    unit.simUnit().addFault(SimFault::errorAt(0x1D, 0x11, 1));
    unit.simUnit().addFault(SimFault::errorAt(0x1D, 0x22, 2));
    // Two faults due at the same occurrence are queued. The third fires on the third request
    // rather than being lost.
    unit.simUnit().addFault(SimFault::errorAt(0x1D, 0x33, 2));  // due with the one before: comes next
    std::uint8_t info[32];
    // Error codes come back as the command result, so each call returns its own fault's code in
    // turn.
    EXPECT_EQ(readEscInfo(connection, info), 0x11);
    EXPECT_EQ(readEscInfo(connection, info), 0x22);
    EXPECT_EQ(readEscInfo(connection, info), 0x33);
    EXPECT_EQ(readEscInfo(connection, info), resultOk);
}

TEST_F(SimulatedUnitTest, ARerunAfterPullingTheUnitOutMidUpdateRecovers) {
    SimInterface& unit = openUnit();
    // Pulls the unit out when block 3 is requested. Blocks 1 and 2, 96 bytes, are already in the
    // flash.
    unit.simUnit().addFault(SimFault::atBlock(SimFaultKind::unplugAtRequest, 3));
    const auto bytes = image(480);
    EXPECT_EQ(update(bytes), resultWriteFailed);
    EXPECT_EQ(lastSystemError(), simError::deviceGone);
    EXPECT_EQ(unit.simUnit().bytesWritten(), 96u);
    // The record is reset before rediscovery. While unplugged, no unit is found.
    resetConnection(connection);
    EXPECT_EQ(findAndOpenUnit(connection), resultUnitNotFound);

    // Plugging in again models power loss: the lock is cleared, but the erased, half-written ESC
    // stays that way.
    sim.plug(unitPath);
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(escFirmwareVersion(connection), 0xFFFF) << "the half-written ESC has no firmware";
    EXPECT_FALSE(unit.simUnit().systemLocked()) << "power came back: the lock is gone";
    // The same update from the start must succeed on the half-written unit.
    ASSERT_EQ(update(bytes), resultOk);
    EXPECT_EQ(unit.simUnit().writtenImage(), bytes);
}

TEST_F(SimulatedUnitTest, TransportRecordsHandleMisuse) {
    checkRules = false;
    sim.addUnit(unitPath);
    const DeviceHandle handle = sim.open(unitPath);
    ASSERT_NE(handle, invalidDeviceHandle);
    // A second close and then a write on the closed handle are two separate transport violations.
    // The write fails with badHandle.
    sim.close(handle);
    sim.close(handle);
    std::uint8_t report[60] = {1, 0x08};
    EXPECT_FALSE(sim.writeReport(handle, report, 60));
    EXPECT_EQ(sim.lastError(), simError::badHandle);
    EXPECT_EQ(sim.transportViolations.size(), 2u);
}

TEST_F(SimulatedUnitTest, AnUnopenableUnitsRefusalIsAPermissionError) {
    SimInterface& locked = sim.addUnit(unitPath);
    // Opening fails, so discovery finds nothing and leaves accessDenied as the last system error.
    locked.openFails = true;
    EXPECT_EQ(findAndOpenUnit(connection), resultUnitNotFound);
    EXPECT_EQ(lastSystemError(), simError::accessDenied);
    // The transport marks access refusal as a permission error and a plain I/O failure as not one.
    EXPECT_TRUE(sim.isPermissionError(lastSystemError()));
    EXPECT_FALSE(sim.isPermissionError(simError::ioFailed));
}

}  // namespace
