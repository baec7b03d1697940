// The nine commands: their exact request bytes and how each reads its reply.
#include "link/commands.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "link_fixture.h"

namespace {

// How far into an update the unit must be before a command is in order.
enum class Stage { identified, locked, writable, erased, addressSet };

// Applies the setup commands cumulatively in enum order, so a later stage also runs every step
// before it; Stage::identified adds nothing beyond the opened unit.
void advanceTo(UnitConnection& connection, Stage stage) {
    if (stage >= Stage::locked) {
        ASSERT_EQ(setSystemLock(connection, 1), resultOk);
    }
    if (stage >= Stage::writable) {
        ASSERT_EQ(setEscWriteProtection(connection, 0), resultOk);
    }
    if (stage >= Stage::erased) {
        ASSERT_EQ(eraseEscFirmware(connection), resultOk);
    }
    if (stage >= Stage::addressSet) {
        ASSERT_EQ(setWriteAddress(connection), resultOk);
    }
}

// Returns first, first+1, and so on; counting(1, 56) gives the bytes 1 through 56.
std::vector<std::uint8_t> counting(std::uint8_t first, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The head is taken by value, so the caller's vector is left unchanged and the copy is extended
// and returned.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> head, const std::vector<std::uint8_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Holds 56 bytes, which is 14 four-byte words; the cases write 0, 8, 12 or 14 words from its
// start.
const std::vector<std::uint8_t> blockBytes56 = counting(1, 56);

// leadingBytes holds only the start of the request, which frameOf turns into the whole frame for
// comparison; stage is how far the unit is advanced before send runs.
struct RequestCase {
    const char* name;
    Stage stage;
    std::function<CommandResult(UnitConnection&)> send;
    std::vector<std::uint8_t> leadingBytes;
};

class CommandRequestTest : public LinkTest, public ::testing::WithParamInterface<RequestCase> {};

// The log is cleared after advancing, so the single expected write is the command's own request
// and not one of the setup commands.
TEST_P(CommandRequestTest, SendsExactlyTheseBytesAndTheUnitAcceptsThem) {
    const RequestCase& row = GetParam();
    openUnit();
    advanceTo(connection, row.stage);
    sim.log.clear();

    EXPECT_EQ(row.send(connection), resultOk);
    ASSERT_EQ(written().size(), 1u);
    EXPECT_EQ(lastRequest(), frameOf(row.leadingBytes));
}

// File-scope destinations that the captureless lambdas in the case tables write into, since the
// lambdas cannot hold buffers of their own.
std::uint8_t infoBuffer[32];
std::uint8_t typeBuffer[40];
std::uint32_t unitWords[3];
ReportFrame identityReply;

// Each request starts with 1 and then the command code. A nonzero state is sent as 1, so lock 5
// and protection 7 both send 1. For a data block, the third byte is the word count times four: 8
// words give 32 and the first 32 bytes, 14 words give 56, and 0 words send only {1, 0x1B, 0}. The
// lock reset and the protection clear need a locked unit first. Test names come from each case's
// name.
INSTANTIATE_TEST_SUITE_P(
    AllCommands, CommandRequestTest,
    ::testing::Values(RequestCase{"queryIdentity",
                                  Stage::identified,
                                  [](UnitConnection& c) { return queryIdentity(c, identityReply); },
                                  {1, 0x08, 0}},
                      RequestCase{"readUnitInfo",
                                  Stage::identified,
                                  [](UnitConnection& c) { return readUnitInfo(c, unitWords); },
                                  {1, 0x0A, 12, 0, 0x00, 0xFC, 0x01, 0x08}},
                      RequestCase{"setSystemLockSet",
                                  Stage::identified,
                                  [](UnitConnection& c) { return setSystemLock(c, 1); },
                                  {1, 0x0B, 1, 1}},
                      RequestCase{"setSystemLockFiveIsOne",
                                  Stage::identified,
                                  [](UnitConnection& c) { return setSystemLock(c, 5); },
                                  {1, 0x0B, 1, 1}},
                      RequestCase{"setSystemLockReset",
                                  Stage::locked,
                                  [](UnitConnection& c) { return setSystemLock(c, 0); },
                                  {1, 0x0B, 1, 0}},
                      RequestCase{"clearProtection",
                                  Stage::locked,
                                  [](UnitConnection& c) { return setEscWriteProtection(c, 0); },
                                  {1, 0x20, 1, 0}},
                      RequestCase{"setProtectionSevenIsOne",
                                  Stage::writable,
                                  [](UnitConnection& c) { return setEscWriteProtection(c, 7); },
                                  {1, 0x20, 1, 1}},
                      RequestCase{"erase",
                                  Stage::writable,
                                  [](UnitConnection& c) { return eraseEscFirmware(c); },
                                  {1, 0x1E, 4, 0, 0xE1, 0x96, 0x3C, 0x5A}},
                      RequestCase{"setWriteAddress",
                                  Stage::erased,
                                  [](UnitConnection& c) { return setWriteAddress(c); },
                                  {1, 0x1F, 9, 1, 0, 0, 0, 0, 0xE1, 0x96, 0x3C, 0x5A}},
                      RequestCase{"writeDataBlock8Words", Stage::addressSet,
                                  [](UnitConnection& c) { return writeDataBlock(c, blockBytes56.data(), 8); },
                                  concat({1, 0x1B, 32, 0}, counting(1, 32))},
                      RequestCase{"writeDataBlock14Words", Stage::addressSet,
                                  [](UnitConnection& c) { return writeDataBlock(c, blockBytes56.data(), 14); },
                                  concat({1, 0x1B, 56, 0}, blockBytes56)},
                      RequestCase{"writeDataBlock0Words",
                                  Stage::addressSet,
                                  [](UnitConnection& c) { return writeDataBlock(c, blockBytes56.data(), 0); },
                                  {1, 0x1B, 0}},
                      RequestCase{"readEscInfo",
                                  Stage::identified,
                                  [](UnitConnection& c) { return readEscInfo(c, infoBuffer); },
                                  {1, 0x1D, 8, 0, 0x20, 0, 0, 0, 0xE0, 0xFF, 0xFF, 0xFF}},
                      RequestCase{"readEscType",
                                  Stage::identified,
                                  [](UnitConnection& c) { return readEscType(c, typeBuffer); },
                                  {1, 0x22}}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

class CommandTest : public LinkTest {};

// A count above 14 is refused with resultNoUnit, and the empty log shows nothing was sent. The two
// large counts would wrap in 32 bits if multiplied by four: 0x40000001 times 4 gives 4, and
// 0xFFFFFFFF times 4 gives 0xFFFFFFFC. A byte-size check alone could let them through, so the
// limit must hold on the word count itself.
TEST_F(CommandTest, WriteDataBlockRefusesMoreThanFourteenWordsBeforeSending) {
    openUnit();
    advanceTo(connection, Stage::addressSet);
    sim.log.clear();
    const std::uint8_t big[64] = {};
    for (std::uint32_t words : {15u, 16u, 0x40000001u, 0xFFFFFFFFu}) {
        EXPECT_EQ(writeDataBlock(connection, big, words), resultNoUnit) << words;
    }
    EXPECT_TRUE(sim.log.empty());
}

// Compares each read with what the simulator holds: 32 info bytes, 40 type bytes and three unit
// words, all copied without change.
TEST_F(CommandTest, ReadsCopyTheBlocksVerbatimAndTheWordsOfUnitMemory) {
    SimInterface& unit = openUnit();
    std::uint8_t info[32] = {};
    std::uint8_t type[40] = {};
    std::uint32_t words[3] = {};
    ASSERT_EQ(readEscInfo(connection, info), resultOk);
    ASSERT_EQ(readEscType(connection, type), resultOk);
    ASSERT_EQ(readUnitInfo(connection, words), resultOk);
    EXPECT_TRUE(std::equal(std::begin(info), std::end(info), unit.simUnit().escInfoBlock().begin()));
    EXPECT_TRUE(std::equal(std::begin(type), std::end(type), unit.simUnit().escTypeBlock().begin()));
    const auto& expectedWords = unit.simUnit().config().unitInfoWords;
    EXPECT_EQ(std::vector<std::uint32_t>(words, words + 3),
              std::vector<std::uint32_t>(expectedWords.begin(), expectedWords.end()));
}

// How each command reads an odd reply: error markers with 16- or 32-bit statuses, echoes
// that do not confirm, and 0xFF in byte 1 of unit commands, where it means nothing.
struct ReplyCase {
    // fault is added after the unit has reached stage, and expected is the exact CommandResult the
    // command must return.
    const char* name;
    Stage stage;
    SimFault fault;
    std::function<CommandResult(UnitConnection&)> send;
    CommandResult expected;
};

class CommandReplyTest : public LinkTest, public ::testing::WithParamInterface<ReplyCase> {};

// Adding the fault only after advanceTo keeps the setup commands from meeting it, so only the
// command under test gets the odd reply.
TEST_P(CommandReplyTest, InterpretsTheReply) {
    const ReplyCase& row = GetParam();
    SimInterface& unit = openUnit();
    advanceTo(connection, row.stage);
    unit.simUnit().addFault(row.fault);
    EXPECT_EQ(row.send(connection), row.expected);
}

// Shorthands for a fault placed on the reply to the command with the given code.
SimFault markerAt(std::uint8_t code) { return SimFault::at(SimFaultKind::errorMarker, code); }
SimFault wrongEchoAt(std::uint8_t code) { return SimFault::at(SimFaultKind::wrongEcho, code); }

// These cases show how a status is read. For 0x1D and 0x22 only the low 16 bits count, so
// 0xABCD1234 gives 0x1234, and 0xFFFF0000 counts as a zero status. Erase, write address and data
// block pass 32 bits on unchanged. Any zero status becomes resultErrorWithoutStatus. For the lock,
// an error reply carrying 0x99 is judged by its echo alone and gives resultStateNotConfirmed.
INSTANTIATE_TEST_SUITE_P(
    OddReplies, CommandReplyTest,
    ::testing::Values(
        // 16-bit statuses: bytes 4..5 alone.
        ReplyCase{"readEscInfoStatusLow16", Stage::identified, SimFault::errorAt(0x1D, 0xABCD1234),
                  [](UnitConnection& c) { return readEscInfo(c, infoBuffer); }, 0x1234},
        ReplyCase{"readEscTypeStatusLow16", Stage::identified, SimFault::errorAt(0x22, 0x00018001),
                  [](UnitConnection& c) { return readEscType(c, typeBuffer); }, 0x8001},
        // 32-bit statuses, passed on unchanged.
        ReplyCase{"eraseStatus32", Stage::writable, SimFault::errorAt(0x1E, 0x80000001),
                  [](UnitConnection& c) { return eraseEscFirmware(c); }, static_cast<CommandResult>(0x80000001)},
        ReplyCase{"setWriteAddressStatus32", Stage::erased, SimFault::errorAt(0x1F, 0x00012345),
                  [](UnitConnection& c) { return setWriteAddress(c); }, 0x00012345},
        ReplyCase{"writeDataBlockStatus32", Stage::addressSet, SimFault::errorAtBlock(1, 0x0BAD0001),
                  [](UnitConnection& c) { return writeDataBlock(c, blockBytes56.data(), 12); }, 0x0BAD0001},
        // The protection's error reply carries the requested state 0 in byte 3; the status wins.
        ReplyCase{"protectionErrorIgnoresEcho", Stage::locked, SimFault::errorAt(0x20, 0x77),
                  [](UnitConnection& c) { return setEscWriteProtection(c, 0); }, 0x77},
        // An error reply whose status is zero is still a failure.
        ReplyCase{"readEscInfoZeroStatus", Stage::identified, SimFault::errorAt(0x1D, 0xFFFF0000),
                  [](UnitConnection& c) { return readEscInfo(c, infoBuffer); }, resultErrorWithoutStatus},
        ReplyCase{"readEscTypeZeroStatus", Stage::identified, SimFault::errorAt(0x22, 0x12340000),
                  [](UnitConnection& c) { return readEscType(c, typeBuffer); }, resultErrorWithoutStatus},
        ReplyCase{"eraseZeroStatus", Stage::writable, SimFault::errorAt(0x1E, 0),
                  [](UnitConnection& c) { return eraseEscFirmware(c); }, resultErrorWithoutStatus},
        ReplyCase{"setWriteAddressZeroStatus", Stage::erased, SimFault::errorAt(0x1F, 0),
                  [](UnitConnection& c) { return setWriteAddress(c); }, resultErrorWithoutStatus},
        ReplyCase{"writeDataBlockZeroStatus", Stage::addressSet, SimFault::errorAtBlock(1, 0),
                  [](UnitConnection& c) { return writeDataBlock(c, blockBytes56.data(), 12); },
                  resultErrorWithoutStatus},
        // Its byte 3 happens to match the requested state: the marker must still win.
        ReplyCase{"protectionZeroStatusIgnoresEcho", Stage::locked, SimFault::errorAt(0x20, 0),
                  [](UnitConnection& c) { return setEscWriteProtection(c, 0); }, resultErrorWithoutStatus},
        // Echoes that do not confirm the requested state.
        ReplyCase{"lockNotConfirmed", Stage::identified, wrongEchoAt(0x0B),
                  [](UnitConnection& c) { return setSystemLock(c, 1); }, resultStateNotConfirmed},
        ReplyCase{"unlockNotConfirmed", Stage::locked, wrongEchoAt(0x0B),
                  [](UnitConnection& c) { return setSystemLock(c, 0); }, resultStateNotConfirmed},
        ReplyCase{"protectionNotConfirmed", Stage::locked, wrongEchoAt(0x20),
                  [](UnitConnection& c) { return setEscWriteProtection(c, 0); }, resultStateNotConfirmed},
        // The lock is a unit command: 0xFF in byte 1 means nothing, the echo decides.
        ReplyCase{"lockIgnoresMarker", Stage::identified, markerAt(0x0B),
                  [](UnitConnection& c) { return setSystemLock(c, 1); }, resultOk},
        ReplyCase{"lockErrorReplyStillJudgedByEcho", Stage::identified, SimFault::errorAt(0x0B, 0x99),
                  [](UnitConnection& c) { return setSystemLock(c, 1); }, resultStateNotConfirmed}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// Each buffer is filled with a pattern first, so a single byte written by a failed read would
// show. The status 5 at 0x22 is returned as 5, and the zero status at 0x1D gives
// resultErrorWithoutStatus.
TEST_F(CommandTest, FailedReadsLeaveTheirDestinationAsItWas) {
    SimInterface& unit = openUnit();
    unit.simUnit().addFault(SimFault::errorAt(0x1D, 0x0000));
    unit.simUnit().addFault(SimFault::errorAt(0x22, 0x0005));
    std::uint8_t info[32];
    std::uint8_t type[40];
    std::fill(std::begin(info), std::end(info), 0x5A);
    std::fill(std::begin(type), std::end(type), 0xA5);

    EXPECT_EQ(readEscInfo(connection, info), resultErrorWithoutStatus);
    EXPECT_EQ(readEscType(connection, type), 5);
    EXPECT_TRUE(std::all_of(std::begin(info), std::end(info), [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_TRUE(std::all_of(std::begin(type), std::end(type), [](std::uint8_t b) { return b == 0xA5; }));
}

// The reply marked with 0xFF in byte 1 is still taken as success, and its words 1 and 2 match the
// simulator's configured unit info.
TEST_F(CommandTest, ReadUnitInfoIgnoresTheMarkerInByteOne) {
    SimInterface& unit = openUnit();
    unit.simUnit().addFault(markerAt(0x0A));
    std::uint32_t words[3] = {};
    EXPECT_EQ(readUnitInfo(connection, words), resultOk);
    EXPECT_EQ(words[1], unit.simUnit().config().unitInfoWords[1]);
    EXPECT_EQ(words[2], unit.simUnit().config().unitInfoWords[2]);
}

// The hook records the simulator's write and read counters at the moment of each pause. If the
// erase has sent one more request but read no more replies, the pause falls between its request
// and its reply. The lock and protection steps before it, and the address and block writes after
// it, add no pause, so exactly one pause of 1000 remains.
TEST_F(CommandTest, OnlyTheEraseWaitsAndOnlyBetweenItsRequestAndItsReply) {
    SimInterface& unit = openUnit();
    std::uint32_t writesAtPause = 0;
    std::uint32_t readsAtPause = 0;
    clock.onPause = [&](std::uint32_t) {
        writesAtPause = unit.writes;
        readsAtPause = unit.reads;
    };
    advanceTo(connection, Stage::writable);
    EXPECT_TRUE(clock.pauses.empty());
    const std::uint32_t writesBefore = unit.writes;
    const std::uint32_t readsBefore = unit.reads;

    ASSERT_EQ(eraseEscFirmware(connection), resultOk);
    EXPECT_EQ(clock.pauses, std::vector<std::uint32_t>{1000});
    EXPECT_EQ(writesAtPause, writesBefore + 1) << "the pause comes after the request";
    EXPECT_EQ(readsAtPause, readsBefore) << "and before the reply";

    ASSERT_EQ(setWriteAddress(connection), resultOk);
    ASSERT_EQ(writeDataBlock(connection, blockBytes56.data(), 12), resultOk);
    EXPECT_EQ(clock.pauses.size(), 1u);
}

}  // namespace
