// Replies carry no sequence number, and every open file of a hidraw node gets every report the
// unit sends: a report that waits on the link's file before a request (another program's
// reply, a late answer after a timeout) must never be taken for the answer to that request.
// Each case runs over the real backend against the FUSE node, and once more over a backend
// that keeps what waits, to show that the case would catch a link that took it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/byte_order.h"
#include "link/commands.h"
#include "link/discovery.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/hidraw_fuse_fixture.h"
#include "update/image_streaming.h"

namespace {

// The backend as it would be without the drop of waiting reports before each request.
class KeepingWaitingReports final : public HidrawTransport {
public:
    using HidrawTransport::HidrawTransport;
    void discardPendingReports(DeviceHandle) override {}
};

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A reply of the unit as it sends them: report id 2, the command, byte 3, zeros after.
std::vector<std::uint8_t> replyTo(std::uint8_t command, std::uint8_t byte3 = 0) {
    std::vector<std::uint8_t> reply(60, 0);
    reply[0] = replyReportId;
    reply[1] = command;
    reply[3] = byte3;
    return reply;
}

// An identity reply in normal mode with a ready ESC and this unit version.
std::vector<std::uint8_t> identityReply(std::uint32_t unitVersion) {
    std::vector<std::uint8_t> reply = replyTo(command::queryIdentity);
    reply[4] = static_cast<std::uint8_t>(escLinkReady);
    reply[5] = static_cast<std::uint8_t>(escLinkReady >> 8);
    putLe32(&reply[8], unitVersion);
    return reply;
}

class StaleReplyTest : public HidrawFuseTest {
protected:
    void TearDown() override {
        resetConnection(unitConnection);
        HidrawFuseTest::TearDown();
    }

    // The backend of this run, with or without the drop, bounding each reply wait so.
    void useLink(std::uint32_t timeoutMs) {
        std::vector<HidrawExtraNode> nodes{{node_->path16(), tuneCubeIds}};
        if (discarding_) {
            useBackend(std::make_unique<HidrawTransport>(timeoutMs, nodes, HidrawListing::extraOnly));
        } else {
            useBackend(std::make_unique<KeepingWaitingReports>(timeoutMs, nodes, HidrawListing::extraOnly));
        }
    }

    // The unit found, claimed and identified, and ready for the blocks.
    bool readyForBlocks() {
        return findAndOpenUnit(unitConnection) == resultOk && setSystemLock(unitConnection, 1) == resultOk &&
               setEscWriteProtection(unitConnection, 0) == resultOk && eraseEscFirmware(unitConnection) == resultOk &&
               setWriteAddress(unitConnection) == resultOk;
    }

    // Streams an image of `length` bytes; its result and how many blocks reached the node.
    std::string stream(std::uint32_t length) {
        std::vector<std::uint8_t> image(length);
        for (std::uint32_t i = 0; i < length; ++i) image[i] = static_cast<std::uint8_t>(i * 7);
        std::uint32_t lastError = 0;
        NoProgress progress;
        const CommandResult result = streamImage(FirmwareImage{image.data(), length}, progress, lastError);
        return "result " + std::to_string(result) + " after " + std::to_string(blocksReceived()) + " blocks";
    }

    // Queues `replies` once the unit's reply to the `block`th data block is on the queue.
    void afterBlock(std::uint32_t block, std::vector<std::vector<std::uint8_t>> replies) {
        // The node calls a copy of the hook each time: the count lives outside it.
        auto seen = std::make_shared<std::uint32_t>(0);
        node_->afterEachReply([this, block, replies, seen](const std::vector<std::uint8_t>& request) {
            if (request.size() < 2 || request[1] != command::writeDataBlock || ++*seen != block) return;
            for (const auto& reply : replies) node_->queueReply(reply);
        });
    }

    std::size_t blocksReceived() const {
        std::size_t blocks = 0;
        for (const auto& report : node_->writtenReports()) blocks += report.at(1) == command::writeDataBlock;
        return blocks;
    }

    bool discarding_ = true;
};

struct StaleCase {
    const char* what;
    std::function<void(SimulatedUnit&)> arm;
    // Runs the case on the served unit; what the link concluded.
    std::function<std::string(SimulatedUnit&)> act;
    std::string expected;
};

TEST_F(StaleReplyTest, AReplyWaitingBeforeARequestIsNeverTaken) {
    constexpr std::uint32_t silentUnitMs = 30;
    const SimUnitConfig unitConfig;
    const std::vector<std::uint8_t> blockTaken = replyTo(command::writeDataBlock);
    const StaleCase cases[] = {
        {"an identity reply waits before identification", [](SimulatedUnit&) {},
         [&](SimulatedUnit&) {
             if (findAndOpenUnit(unitConnection) != resultOk) return std::string("not identified at first");
             node_->queueReply(identityReply(0x00090909));
             const CommandResult result = identifyUnit(unitConnection);
             return "result " + std::to_string(result) + ", unit version " + hex32(unitConnection.unitFirmwareVersion);
         },
         "result 0, unit version " + hex32(unitConfig.unitFirmwareVersion)},
        {"a confirmed lock waits before a lock the unit does not confirm",
         [](SimulatedUnit& unit) { unit.addFault(SimFault::at(SimFaultKind::wrongEcho, command::setSystemLock)); },
         [&](SimulatedUnit&) {
             if (findAndOpenUnit(unitConnection) != resultOk) return std::string("not identified");
             node_->queueReply(replyTo(command::setSystemLock, 1));
             return "result " + std::to_string(setSystemLock(unitConnection, 1));
         },
         "result " + std::to_string(resultStateNotConfirmed)},
        {"block replies wait before a refused second block",
         [](SimulatedUnit& unit) { unit.addFault(SimFault::errorAtBlock(2, 0x77)); },
         [&](SimulatedUnit&) {
             if (!readyForBlocks()) return std::string("not ready for blocks");
             afterBlock(1, {blockTaken, blockTaken, blockTaken});
             return stream(5 * blockBytes);
         },
         "result 119 after 2 blocks"},
        {"a block reply waits before a refused last block",
         [](SimulatedUnit& unit) { unit.addFault(SimFault::errorAtBlock(4, 0x78)); },
         [&](SimulatedUnit&) {
             if (!readyForBlocks()) return std::string("not ready for blocks");
             afterBlock(3, {blockTaken});
             return stream(3 * blockBytes + 16);
         },
         "result 120 after 4 blocks"},
        {"the late reply to a request that timed out waits before the next one",
         [](SimulatedUnit& unit) { unit.addFault(SimFault::at(SimFaultKind::noReply, command::setSystemLock)); },
         [&](SimulatedUnit& unit) {
             if (findAndOpenUnit(unitConnection) != resultOk) return std::string("not identified");
             // The handle is the node's descriptor: a backend with a short wait takes it over.
             useLink(silentUnitMs);
             const CommandResult lock = setSystemLock(unitConnection, 1);
             node_->queueReply(replyTo(command::setSystemLock, 1));
             useLink(generousTimeoutMs);
             std::uint8_t info[32] = {};
             const CommandResult read = readEscInfo(unitConnection, info);
             const bool unitsBlock = std::equal(std::begin(info), std::end(info), unit.escInfoBlock().begin());
             return "lock " + std::to_string(lock) + ", info " + std::to_string(read) +
                    (unitsBlock ? ", the unit's info block" : ", another block");
         },
         "lock " + std::to_string(resultReadFailed) + ", info 0, the unit's info block"},
    };
    for (const bool discarding : {true, false}) {
        for (const StaleCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (discarding ? "" : " (link keeping what waits)"));
            SimulatedUnit unit;
            c.arm(unit);
            SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, &unit, 0}));
            discarding_ = discarding;
            useLink(generousTimeoutMs);

            const std::string seen = c.act(unit);
            if (discarding) {
                EXPECT_EQ(seen, c.expected);
                EXPECT_TRUE(unit.violations.empty()) << unit.violations.front();
            } else {
                EXPECT_NE(seen, c.expected) << "the case does not show a stale reply taken";
            }
            resetConnection(unitConnection);
            node_.reset();
        }
    }
}

}  // namespace
