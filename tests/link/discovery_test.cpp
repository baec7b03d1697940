// Finding the unit among the HID interfaces and identifying it and its ESC.
#include <algorithm>
#include <functional>

#include "link/commands.h"
#include "link/device_table.h"
#include "link_fixture.h"

namespace {

// Fixture that adds two views of the connection record on top of LinkTest's simulated transport,
// record and command log.
class DiscoveryTest : public LinkTest {
protected:
    // Turns a null devicePath into an empty string, so comparisons against a u16string never read
    // through null.
    std::u16string pathOfRecord() const { return connection.devicePath ? connection.devicePath : u""; }
    // True only when both ESC blocks in the record are all zero bytes, which is the state when no
    // ESC identification ran.
    bool blocksAreZero() const {
        return std::all_of(std::begin(connection.escInfoBlock), std::end(connection.escInfoBlock),
                           [](std::uint8_t b) { return b == 0; }) &&
               std::all_of(std::begin(connection.escTypeBlock), std::end(connection.escTypeBlock),
                           [](std::uint8_t b) { return b == 0; });
    }
};

// With nothing listed, discovery reports resultUnitNotFound and leaves no path behind.
TEST_F(DiscoveryTest, NoInterfaceAtAllIsNoUnit) {
    EXPECT_EQ(findAndOpenUnit(connection), resultUnitNotFound);
    EXPECT_FALSE(unitIsOpen(connection));
    EXPECT_EQ(connection.devicePath, nullptr);
}

// A failed listing gives resultNoUnit rather than resultUnitNotFound, and no interface is tried
// even though a unit is present.
TEST_F(DiscoveryTest, AListThatCannotBeMadeIsMinusOneWithAnEmptyRecord) {
    sim.addUnit(unitPath);
    sim.listFails = true;
    EXPECT_EQ(findAndOpenUnit(connection), resultNoUnit);
    EXPECT_FALSE(unitIsOpen(connection));
    EXPECT_EQ(sim.find(unitPath)->openAttempts, 0u);
}

// Without listed ids, every interface is opened to read its ids, so each foreign one must be
// closed again exactly once. Our vendor with product 3 or 0 counts as foreign.
TEST_F(DiscoveryTest, OnlyForeignDevicesIsNoUnitAndEveryOneIsClosed) {
    SimInterface& mouse = sim.addDevice(u"/dev/hidraw0", 0x845E, 1);
    SimInterface& otherProduct = sim.addDevice(u"/dev/hidraw1", unitVendorId, 3);
    SimInterface& productZero = sim.addDevice(u"/dev/hidraw2", unitVendorId, 0);
    EXPECT_EQ(findAndOpenUnit(connection), resultUnitNotFound);
    for (SimInterface* device : {&mouse, &otherProduct, &productZero}) {
        EXPECT_EQ(device->opens, 1u);
        EXPECT_EQ(device->closes, 1u);
    }
}

// Interfaces before the unit that must be skipped (and closed when they were opened).
struct SkippedCase {
    // Becomes the generated test name through the name lambda of the instantiation.
    const char* name;
    // Adds the interface placed ahead of the unit and returns it, so its counters can be checked
    // afterwards.
    std::function<SimInterface&(SimTransport&)> addSkipped;
    // Is 1 when the open succeeds and the interface is rejected afterwards, and 0 when the open
    // itself fails.
    std::uint32_t expectedOpens;
};

class DiscoverySkipTest : public DiscoveryTest, public ::testing::WithParamInterface<SkippedCase> {};

// In every case the interface at /dev/hidraw0 is tried once, never written to, and closed as often
// as it was opened. Discovery then moves on to /dev/hidraw9, whose default simulated product id is
// tuneCubeProductId.
TEST_P(DiscoverySkipTest, TakesTheUnitBehindIt) {
    SimInterface& skipped = GetParam().addSkipped(sim);
    SimInterface& unit = sim.addUnit(u"/dev/hidraw9");

    EXPECT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(pathOfRecord(), u"/dev/hidraw9");
    EXPECT_EQ(connection.productId, tuneCubeProductId);
    EXPECT_EQ(unit.opens, 1u);
    EXPECT_EQ(skipped.openAttempts, 1u);
    EXPECT_EQ(skipped.opens, GetParam().expectedOpens);
    EXPECT_EQ(skipped.closes, skipped.opens) << "every skipped interface is closed again";
    EXPECT_EQ(skipped.writeAttempts, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Skipped, DiscoverySkipTest,
    ::testing::Values(
        SkippedCase{"productThreeOfOurVendor",
                    [](SimTransport& s) -> SimInterface& { return s.addDevice(u"/dev/hidraw0", unitVendorId, 3); }, 1},
        SkippedCase{"otherVendorProductTwo",
                    [](SimTransport& s) -> SimInterface& { return s.addDevice(u"/dev/hidraw0", 0x845E, 2); }, 1},
        SkippedCase{"unitThatCannotBeOpened",
                    [](SimTransport& s) -> SimInterface& {
                        // A genuine unit whose open fails is passed over; it does not end the
                        // search.
                        SimInterface& locked = s.addUnit(u"/dev/hidraw0");
                        locked.openFails = true;
                        return locked;
                    },
                    0},
        SkippedCase{"unitWhoseAttributesFail",
                    [](SimTransport& s) -> SimInterface& {
                        // Here the open succeeds but reading the attributes fails, so the handle
                        // must be closed before the search moves on.
                        SimInterface& broken = s.addUnit(u"/dev/hidraw0");
                        broken.attributesFail = true;
                        return broken;
                    },
                    1}),
    [](const ::testing::TestParamInfo<SkippedCase>& info) { return std::string(info.param.name); });

// List order decides: the first matching unit is opened and the search stops there, so the second
// unit is never even attempted.
TEST_F(DiscoveryTest, OfTwoUnitsTheFirstIsTakenAndTheSecondNeverOpened) {
    SimUnitConfig puck;
    puck.productId = tunepuckProductId;
    SimInterface& first = sim.addUnit(u"/dev/hidraw3", puck);
    SimInterface& second = sim.addUnit(u"/dev/hidraw4");
    EXPECT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(pathOfRecord(), u"/dev/hidraw3");
    EXPECT_EQ(connection.productId, tunepuckProductId);
    EXPECT_EQ(first.opens, 1u);
    EXPECT_EQ(second.openAttempts, 0u);
}

// Where the listing tells the ids (hidraw through udev), other people's devices are never
// opened; the first unit in list order is still the one taken.
TEST_F(DiscoveryTest, ListedIdsSpareOtherDevicesTheOpen) {
    // With listsIds set, the ids come from the listing, and the vendor and product check happens
    // before any open.
    sim.listsIds = true;
    SimInterface& mouse = sim.addDevice(u"/dev/hidraw0", 0x845E, 1);
    SimInterface& otherProduct = sim.addDevice(u"/dev/hidraw1", unitVendorId, 3);
    SimInterface& locked = sim.addUnit(u"/dev/hidraw2");
    locked.openFails = true;
    SimInterface& first = sim.addUnit(u"/dev/hidraw3");
    SimInterface& second = sim.addUnit(u"/dev/hidraw4");
    // Collects what the search observed along the way, separately from the returned result.
    DiscoveryNotes notes;

    ASSERT_EQ(findAndOpenUnit(connection, &notes), resultOk);
    EXPECT_EQ(std::u16string(connection.devicePath), u"/dev/hidraw3");
    EXPECT_EQ(mouse.openAttempts + otherProduct.openAttempts, 0u);
    // The locked unit is attempted once, and its failed open is recorded in notes while the search
    // goes on.
    EXPECT_EQ(locked.openAttempts, 1u);
    EXPECT_EQ(first.opens, 1u);
    EXPECT_EQ(second.openAttempts, 0u);
    EXPECT_TRUE(notes.unitClosedToUser) << "noted on the way, even though a later unit opened";
}

// A normal-mode unit with a ready ESC link sends three commands in order: 0x08 for identity, then
// 0x1D for the ESC info block, then 0x22 for the ESC type block.
TEST_F(DiscoveryTest, AReadyUnitFillsTheWholeRecord) {
    SimUnitConfig config;
    // These lengths are deliberately different from each other, so the record must take them from
    // the device's capabilities and not from a fixed frame size.
    config.inputReportLength = 52;
    config.outputReportLength = 60;
    SimInterface& unit = sim.addUnit(unitPath, config);

    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(commandCodes(), (std::vector<std::uint8_t>{0x08, 0x1D, 0x22}));
    EXPECT_EQ(connection.inputReportLength, 52u);
    EXPECT_EQ(connection.outputReportLength, 60u);
    EXPECT_EQ(connection.unitBootMode, 0);
    EXPECT_EQ(connection.escLinkState, 3);
    EXPECT_EQ(connection.escLinkDetail, config.escLinkDetail);
    EXPECT_EQ(connection.unitFirmwareVersion, config.unitFirmwareVersion);
    EXPECT_EQ(connection.unitAuxWord, config.unitAuxWord);
    // These accessors derive their values from the blocks copied into the record; the expected
    // numbers are those of the simulator's default ESC.
    EXPECT_EQ(escFirmwareVersion(connection), 0x0105);
    EXPECT_EQ(escTypeCode(connection), 0x0A064046u);
    EXPECT_EQ(escBootloaderVersion(connection), config.escBootloaderVersion);
    EXPECT_TRUE(std::equal(std::begin(connection.escInfoBlock), std::end(connection.escInfoBlock),
                           unit.simUnit().escInfoBlock().begin()));
    EXPECT_TRUE(std::equal(std::begin(connection.escTypeBlock), std::end(connection.escTypeBlock),
                           unit.simUnit().escTypeBlock().begin()));
    EXPECT_EQ(connection.bootInfoA + connection.bootInfoB + connection.bootInfoC + connection.bootInfoD +
                  connection.bootInfoE,
              0u)
        << "the boot fields stay zero in normal mode";
}

// In boot mode (a nonzero mode byte), the identity reply is followed only by 0x0A, which reads
// unit memory. No ESC command goes out, and the link state stays 0.
TEST_F(DiscoveryTest, BootModeTakesTheVersionFromUnitMemoryAndSendsNoEscCommand) {
    SimUnitConfig boot;
    boot.modeByte = 0x01;
    // These words set the simulated unit memory: the second becomes unitFirmwareVersion and the
    // third becomes unitAuxWord.
    boot.unitInfoWords = {0x11111111, 0x00020304, 0x0000CAFE};
    sim.addUnit(unitPath, boot);

    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(commandCodes(), (std::vector<std::uint8_t>{0x08, 0x0A}));
    EXPECT_EQ(connection.unitBootMode, 0x01);
    EXPECT_EQ(connection.bootInfoA, boot.bootInfoA);
    EXPECT_EQ(connection.bootInfoB, boot.bootInfoB);
    EXPECT_EQ(connection.bootInfoC, boot.bootInfoC);
    EXPECT_EQ(connection.bootInfoD, boot.bootInfoD);
    EXPECT_EQ(connection.bootInfoE, boot.bootInfoE);
    EXPECT_EQ(connection.unitFirmwareVersion, 0x00020304u);
    EXPECT_EQ(connection.unitAuxWord, 0x0000CAFEu);
    EXPECT_EQ(connection.escLinkState, 0);
    EXPECT_TRUE(blocksAreZero());
}

// A failing 0x0A read returns resultReadFailed but keeps the handle open and keeps the boot fields
// already taken from the identity reply. Only the version, which comes from memory, stays 0.
TEST_F(DiscoveryTest, BootModeKeepsItsFieldsWhenTheUnitMemoryReadFails) {
    SimUnitConfig boot;
    boot.modeByte = 0x02;
    SimInterface& unit = sim.addUnit(unitPath, boot);
    unit.simUnit().addFault(SimFault::at(SimFaultKind::readFails, 0x0A));

    EXPECT_EQ(findAndOpenUnit(connection), resultReadFailed);
    EXPECT_EQ(commandCodes(), (std::vector<std::uint8_t>{0x08, 0x0A}));
    EXPECT_TRUE(unitIsOpen(connection));
    EXPECT_EQ(connection.unitBootMode, 0x02);
    EXPECT_EQ(connection.bootInfoA, boot.bootInfoA);
    EXPECT_EQ(connection.bootInfoC, boot.bootInfoC);
    EXPECT_EQ(connection.bootInfoE, boot.bootInfoE);
    EXPECT_EQ(connection.unitFirmwareVersion, 0u) << "no version without the unit memory read";
}

// Link state 2 is not the ready value 3, so after the identity command discovery returns resultOk
// with no ESC commands and both blocks stay zero.
TEST_F(DiscoveryTest, NoReadyEscMeansSuccessWithoutEscCommands) {
    SimUnitConfig noEsc;
    noEsc.escLinkState = 2;
    sim.addUnit(unitPath, noEsc);
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(commandCodes(), std::vector<std::uint8_t>{0x08});
    EXPECT_EQ(connection.escLinkState, 2);
    EXPECT_EQ(escFirmwareVersion(connection), 0);
    EXPECT_EQ(escTypeCode(connection), 0u);
    EXPECT_TRUE(blocksAreZero());
}

// An error marker on the identity reply changes nothing: byte one of that reply is not checked, so
// ESC identification still runs.
TEST_F(DiscoveryTest, TheIdentityReplyIsReadWhateverByteOneHolds) {
    SimInterface& unit = sim.addUnit(unitPath);
    unit.simUnit().addFault(SimFault::at(SimFaultKind::errorMarker, 0x08));
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(connection.escLinkState, 3);
    EXPECT_EQ(escTypeCode(connection), 0x0A064046u);
}

// Identification that stops part way: the result, what was sent, and what stays filled.
struct IdentifyFailure {
    const char* name;
    SimFault fault;
    CommandResult expected;
    // Lists the commands that reached the log; a failing write logs nothing, hence the empty list
    // in that row.
    std::vector<std::uint8_t> sentCodes;
    // Says whether the identity reply had already been stored, so escLinkState reads 3 rather than
    // 0.
    bool identityKept;
};

class IdentifyFailureTest : public DiscoveryTest, public ::testing::WithParamInterface<IdentifyFailure> {};

// Whichever step fails, the handle and path stay in the record. The ESC type block is zero in
// every row, because it was either never requested or its request failed.
TEST_P(IdentifyFailureTest, ReturnsTheFailureAndKeepsTheUnitOpen) {
    const IdentifyFailure& row = GetParam();
    SimInterface& unit = sim.addUnit(unitPath);
    unit.simUnit().addFault(row.fault);

    EXPECT_EQ(findAndOpenUnit(connection), row.expected);
    EXPECT_EQ(commandCodes(), row.sentCodes);
    EXPECT_TRUE(unitIsOpen(connection));
    EXPECT_EQ(pathOfRecord(), unitPath);
    EXPECT_EQ(connection.escLinkState, row.identityKept ? 3 : 0);
    EXPECT_TRUE(std::all_of(std::begin(connection.escTypeBlock), std::end(connection.escTypeBlock),
                            [](std::uint8_t b) { return b == 0; }));
}

// Error replies to ESC commands surface their status value as the result itself (0x42, 0x43).
// Transfer failures at the identity step map to resultWriteFailed or resultReadFailed.
INSTANTIATE_TEST_SUITE_P(
    Failures, IdentifyFailureTest,
    ::testing::Values(
        IdentifyFailure{
            "identityWriteFails", SimFault::at(SimFaultKind::writeFails, 0x08), resultWriteFailed, {}, false},
        IdentifyFailure{
            "identityReadFails", SimFault::at(SimFaultKind::readFails, 0x08), resultReadFailed, {0x08}, false},
        IdentifyFailure{"identityTimesOut", SimFault::at(SimFaultKind::noReply, 0x08), resultReadFailed, {0x08}, false},
        IdentifyFailure{"escInfoFails", SimFault::errorAt(0x1D, 0x0042), 0x42, {0x08, 0x1D}, true},
        IdentifyFailure{"escTypeFails", SimFault::errorAt(0x22, 0x0043), 0x43, {0x08, 0x1D, 0x22}, true},
        // An error reply without a status is a failure too: the type block is not asked for.
        IdentifyFailure{
            "escInfoErrorWithoutStatus", SimFault::errorAt(0x1D, 0), resultErrorWithoutStatus, {0x08, 0x1D}, true}),
    [](const ::testing::TestParamInfo<IdentifyFailure>& info) { return std::string(info.param.name); });

// Without the device's capabilities the report lengths are unknown, so nothing is written;
// resultNoUnit comes back while the handle stays open.
TEST_F(DiscoveryTest, UnavailableCapabilitiesAreMinusOneWithTheUnitStillOpen) {
    SimInterface& unit = sim.addUnit(unitPath);
    unit.capabilitiesFail = true;
    EXPECT_EQ(findAndOpenUnit(connection), resultNoUnit);
    EXPECT_TRUE(unitIsOpen(connection));
    EXPECT_EQ(unit.writeAttempts, 0u);
}

// Report lengths that the 60-byte frames cannot carry, or too short for the longest request
// (a 14-word block fills the frame) or the longest reply (the 40-byte ESC type block after
// 4 bytes): refused before any exchange.
TEST_F(DiscoveryTest, ReportLengthsOutsideTheFramesAreRefusedBeforeAnyExchange) {
    // Pairs are input/output. Lengths of zero, above 60, or 4096 are refused. Input below 44 is
    // refused (4 bytes plus the 40-byte type block), as in 43 and 20. Output below 60 is refused
    // (4 bytes plus 14 words of 4 bytes), as in 59, 52 and 20.
    const std::pair<std::uint32_t, std::uint32_t> lengths[] = {{0, 60},  {60, 0},  {61, 60}, {60, 61}, {4096, 4096},
                                                               {43, 60}, {20, 60}, {60, 59}, {60, 52}, {60, 20}};
    for (const auto& [input, output] : lengths) {
        // A fresh transport per pair keeps units from earlier rounds out of the listing. It is
        // installed as the transport for this round, and sim is put back after the loop.
        SimTransport local;
        useHidTransport(&local);
        SimUnitConfig config;
        config.inputReportLength = input;
        config.outputReportLength = output;
        SimInterface& unit = local.addUnit(unitPath, config);

        EXPECT_EQ(findAndOpenUnit(connection), resultNoUnit) << input << "/" << output;
        EXPECT_TRUE(unitIsOpen(connection)) << "the handle stays open like any identification failure";
        EXPECT_EQ(unit.writeAttempts + unit.readAttempts, 0u);
        // Resetting must close the handle that discovery left open, so the local transport ends
        // with no open handle before it leaves scope.
        resetConnection(connection);
        EXPECT_EQ(local.openHandleCount(), 0u);
    }
    useHidTransport(&sim);
}

// The minimums from the previous test, 44 in and 60 out, are accepted, and the full 40-byte type
// block arrives through them.
TEST_F(DiscoveryTest, TheShortestReportsThatCarryEveryCommandAreTaken) {
    SimUnitConfig shortest;
    shortest.inputReportLength = 44;
    shortest.outputReportLength = 60;
    SimInterface& unit = sim.addUnit(unitPath, shortest);
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    // The whole ESC type block came through.
    EXPECT_TRUE(std::equal(std::begin(connection.escTypeBlock), std::end(connection.escTypeBlock),
                           unit.simUnit().escTypeBlock().begin()));
}

// A second discovery closes the first handle before opening again, so only one handle is open at a
// time. After an unplug the search finds nothing, yet the earlier handle is still closed.
TEST_F(DiscoveryTest, FindingAgainClosesTheUnitOpenedBefore) {
    SimInterface& unit = sim.addUnit(unitPath);
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    EXPECT_EQ(unit.opens, 2u);
    EXPECT_EQ(unit.closes, 1u);
    EXPECT_EQ(sim.openHandleCount(), 1u);

    sim.unplug(unitPath);
    EXPECT_EQ(findAndOpenUnit(connection), resultUnitNotFound);
    EXPECT_EQ(unit.closes, 2u);
    EXPECT_FALSE(unitIsOpen(connection));
}

// The old unit is closed before anything else happens, even when the list cannot be made.
TEST_F(DiscoveryTest, TheUnitOpenBeforeIsClosedFirst) {
    SimInterface& unit = sim.addUnit(unitPath);
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    sim.listFails = true;
    // The listing fails only after the earlier handle has been closed, so the record ends up empty
    // rather than keeping the old unit.
    EXPECT_EQ(findAndOpenUnit(connection), resultNoUnit);
    EXPECT_EQ(unit.closes, 1u);
    EXPECT_FALSE(unitIsOpen(connection));
    EXPECT_EQ(connection.devicePath, nullptr);
}

// identifyUnit refuses with resultNoUnit when there is no handle, and also when the handle is open
// but devicePath is null.
TEST_F(DiscoveryTest, IdentifyNeedsAnOpenHandleAndAPath) {
    EXPECT_EQ(identifyUnit(connection), resultNoUnit);
    SimInterface& unit = sim.addUnit(unitPath);
    ASSERT_EQ(findAndOpenUnit(connection), resultOk);
    // The path pointer is saved and put back, so the record is whole again before the test ends.
    char16_t* path = connection.devicePath;
    connection.devicePath = nullptr;
    EXPECT_EQ(identifyUnit(connection), resultNoUnit);
    connection.devicePath = path;
    // The three writes all come from the first discovery (0x08, 0x1D, 0x22); the pathless identify
    // call adds none.
    EXPECT_EQ(unit.writes, 3u) << "no identity request without a path";
}

}  // namespace
