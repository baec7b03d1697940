// The record's reset and the one-request, one-reply exchange under failures.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "link/commands.h"
#include "link_fixture.h"

namespace {

class ExchangeTest : public LinkTest {};

// These file-scope output buffers are sized to what each command fills: 32 bytes of ESC info, 40
// bytes of ESC type, and three unit info words.
std::uint8_t info[32];
std::uint8_t type[40];
std::uint32_t words[3];
ReportFrame identity;
// An all-zero block of 56 bytes, which is 14 words, the most a request frame carries after its
// 4-byte header.
const std::uint8_t block[56] = {};

// One call per command, so a test can run the whole command set against a record in a loop.
const std::vector<std::function<CommandResult(UnitConnection&)>> everyCommand = {
    [](UnitConnection& c) { return queryIdentity(c, identity); },
    [](UnitConnection& c) { return readUnitInfo(c, words); },
    [](UnitConnection& c) { return setSystemLock(c, 1); },
    [](UnitConnection& c) { return setEscWriteProtection(c, 0); },
    [](UnitConnection& c) { return eraseEscFirmware(c); },
    [](UnitConnection& c) { return setWriteAddress(c); },
    [](UnitConnection& c) { return writeDataBlock(c, block, 12); },
    [](UnitConnection& c) { return readEscInfo(c, info); },
    [](UnitConnection& c) { return readEscType(c, type); },
};

// A record with no handle refuses every command, and the raw exchange, with resultNoUnit. This
// happens before any transport call or clock pause, even though a unit is plugged in.
TEST_F(ExchangeTest, EveryCommandOnAnEmptyRecordSendsNothing) {
    SimInterface& unit = sim.addUnit(unitPath);
    for (std::size_t i = 0; i < everyCommand.size(); ++i) EXPECT_EQ(everyCommand[i](connection), resultNoUnit) << i;
    // The frame holds report id 1 and command 0x08, with the rest zero.
    ReportFrame request = {1, 0x08};
    ReportFrame reply;
    EXPECT_EQ(exchangeReports(connection, request, reply), resultNoUnit);
    EXPECT_EQ(unit.openAttempts + unit.writeAttempts + unit.readAttempts, 0u);
    EXPECT_TRUE(clock.pauses.empty());
}

// Resetting when nothing is open must not call close; any such call would show up as a transport
// violation.
TEST_F(ExchangeTest, ResettingAnEmptyRecordClosesNothingAndLeavesItEmpty) {
    resetConnection(connection);
    EXPECT_FALSE(unitIsOpen(connection));
    EXPECT_EQ(connection.devicePath, nullptr);
    EXPECT_TRUE(sim.transportViolations.empty()) << "nothing may be closed";
}

TEST_F(ExchangeTest, ResetClosesTheUnitAndEmptiesEveryField) {
    SimInterface& unit = openUnit();
    resetConnection(connection);
    EXPECT_EQ(unit.closes, 1u);
    const UnitConnection& c = connection;
    EXPECT_EQ(c.handle, invalidDeviceHandle);
    EXPECT_EQ(c.devicePath, nullptr);
    // Field by field: the record's padding is nobody's business.
    const std::uint64_t numbers[] = {c.outputReportLength, c.inputReportLength, c.unitBootMode,  c.unitFirmwareVersion,
                                     c.unitAuxWord,        c.escLinkState,      c.escLinkDetail, c.bootInfoA,
                                     c.bootInfoB,          c.bootInfoC,         c.bootInfoD,     c.bootInfoE,
                                     c.productId};
    EXPECT_TRUE(std::all_of(std::begin(numbers), std::end(numbers), [](std::uint64_t v) { return v == 0; }));
    EXPECT_TRUE(
        std::all_of(std::begin(c.escInfoBlock), std::end(c.escInfoBlock), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(
        std::all_of(std::begin(c.escTypeBlock), std::end(c.escTypeBlock), [](std::uint8_t b) { return b == 0; }));
}

// What a failed transfer gives back, and the last error it leaves for the failure report.
struct TransferFailure {
    const char* name;
    SimFault fault;
    CommandResult expected;
    // The value lastSystemError() must give after the failed transfer.
    std::uint32_t lastError;
    // Whether the write succeeded, so that a read was attempted afterwards.
    bool readAttempted;
};

class ExchangeFailureTest : public LinkTest, public ::testing::WithParamInterface<TransferFailure> {};

// Copies the fault and sets the system error code the simulator should report along with it.
SimFault withError(SimFault fault, std::uint32_t errorCode) {
    fault.errorCode = errorCode;
    return fault;
}

// Every fault is keyed to command 0x0B, which setSystemLock is expected to send. The record must
// come through each failure still open.
TEST_P(ExchangeFailureTest, ReportsTheFailureAndKeepsTheLastError) {
    const TransferFailure& row = GetParam();
    SimInterface& unit = openUnit();
    unit.simUnit().addFault(row.fault);
    // Reads made while opening are counted out, so only this exchange's own read is measured.
    const std::uint32_t readsBefore = unit.readAttempts;

    EXPECT_EQ(setSystemLock(connection, 1), row.expected);
    EXPECT_EQ(lastSystemError(), row.lastError);
    EXPECT_EQ(unit.readAttempts - readsBefore, row.readAttempted ? 1u : 0u);
    EXPECT_TRUE(unitIsOpen(connection)) << "a failed command leaves the record as it was";
}

// An unplug at the request fails the write, and an unplug before the reply fails the read.
// Timeouts and unplugs leave simError codes unless a code is set explicitly.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExchangeFailureTest,
    ::testing::Values(TransferFailure{"writeFails", withError(SimFault::at(SimFaultKind::writeFails, 0x0B), 0x1F),
                                      resultWriteFailed, 0x1F, false},
                      TransferFailure{"readFails", withError(SimFault::at(SimFaultKind::readFails, 0x0B), 0x17),
                                      resultReadFailed, 0x17, true},
                      TransferFailure{"noReplyTimesOut", SimFault::at(SimFaultKind::noReply, 0x0B), resultReadFailed,
                                      simError::timedOut, true},
                      TransferFailure{"pulledOutAtRequest", SimFault::at(SimFaultKind::unplugAtRequest, 0x0B),
                                      resultWriteFailed, simError::deviceGone, false},
                      TransferFailure{"pulledOutBeforeReply", SimFault::at(SimFaultKind::unplugAtReply, 0x0B),
                                      resultReadFailed, simError::deviceGone, true}),
    [](const ::testing::TestParamInfo<TransferFailure>& info) { return std::string(info.param.name); });

// Unplugging during a request fires the removal event and drops the path from listings. Every
// later command on the same record still fails at the write, with deviceGone as the last error.
TEST_F(ExchangeTest, APulledUnitLeavesTheListAndFailsEveryLaterCommand) {
    SimInterface& unit = openUnit();
    unit.simUnit().addFault(SimFault::at(SimFaultKind::unplugAtRequest, 0x0B));
    std::vector<std::u16string> seen;
    sim.onPlugChange = [&](const std::u16string& path, bool arrived) {
        if (!arrived) seen.push_back(path);
    };

    EXPECT_EQ(setSystemLock(connection, 1), resultWriteFailed);
    EXPECT_EQ(seen, std::vector<std::u16string>{unitPath});
    std::vector<std::u16string> paths;
    ASSERT_TRUE(sim.listInterfaces(paths));
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(readEscInfo(connection, info), resultWriteFailed);
    EXPECT_EQ(lastSystemError(), simError::deviceGone);
}

// Lengths that do not fit the frames never reach the transport, whatever the record holds.
TEST_F(ExchangeTest, LengthsOutsideTheFramesAreRefusedWithNothingSent) {
    // Lengths are forced into the record after opening. 0xFFFFFFFF shows that a huge value is
    // refused outright and is not used as a length.
    SimInterface& unit = openUnit();
    const std::uint32_t writesBefore = unit.writeAttempts;
    const std::pair<std::uint32_t, std::uint32_t> lengths[] = {{61, 60}, {60, 61}, {0, 60}, {60, 0}, {0xFFFFFFFF, 60}};
    for (const auto& [output, input] : lengths) {
        connection.outputReportLength = output;
        connection.inputReportLength = input;
        ReportFrame request = {1, 0x08};
        ReportFrame reply;
        EXPECT_EQ(exchangeReports(connection, request, reply), resultNoUnit) << output << "/" << input;
    }
    EXPECT_EQ(unit.writeAttempts, writesBefore);
}

// With a 20-byte input report, reply bytes 20 to 59 are zeroed and not left at the 0xEE fill. Byte
// 0 is the input report id 2, and byte 1 echoes the command.
TEST_F(ExchangeTest, AShortReplyIsZeroFilledBehindItsReportId) {
    SimUnitConfig shortReports;
    shortReports.inputReportLength = 20;
    openUnitPastIdentification(shortReports);
    ReportFrame request = {1, 0x22};
    ReportFrame reply;
    std::memset(reply, 0xEE, sizeof reply);

    ASSERT_EQ(exchangeReports(connection, request, reply), resultOk);
    EXPECT_EQ(reply[0], 2);
    EXPECT_EQ(reply[1], 0x22);
    EXPECT_TRUE(std::all_of(reply + 20, reply + 60, [](std::uint8_t b) { return b == 0; }));
}

// The log holds the write and then the read, each sized by the unit's own report lengths and not
// by the 60-byte frame.
TEST_F(ExchangeTest, WritesAndReadsExactlyTheUnitsReportLengths) {
    SimUnitConfig lengths;
    lengths.outputReportLength = 48;
    lengths.inputReportLength = 44;
    openUnitPastIdentification(lengths);
    ASSERT_EQ(setSystemLock(connection, 1), resultOk);
    ASSERT_EQ(sim.log.size(), 2u);
    EXPECT_EQ(sim.log[0].bytes.size(), 48u);
    EXPECT_EQ(sim.log[1].bytes.size(), 44u);
}

}  // namespace
