// The FUSE node must queue reports as the kernel's hidraw does, or the link's tests cannot
// show what two open files of one unit do to each other: every open file gets its own copy of
// every report from its open on, whichever file the request came through, at most
// hidrawWaitingReports of them, and a read or poll of one file waits for that file's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "link/commands.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/hidraw_fuse_fixture.h"

namespace {

// An open file of the node, with the raw calls a program makes on it.
class OpenNode {
public:
    explicit OpenNode(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~OpenNode() { close(); }
    OpenNode(const OpenNode&) = delete;
    OpenNode& operator=(const OpenNode&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool write(const std::vector<std::uint8_t>& report) {
        return ::write(fd_, report.data(), report.size()) == static_cast<ssize_t>(report.size());
    }
    bool waiting() {
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
    }
    // One report, waiting for it when none is there.
    std::vector<std::uint8_t> read(std::size_t size = 64) {
        std::vector<std::uint8_t> report(size);
        const ssize_t got = ::read(fd_, report.data(), report.size());
        report.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return report;
    }
    // Every report waiting now, oldest first.
    std::vector<std::vector<std::uint8_t>> readAll() {
        std::vector<std::vector<std::uint8_t>> reports;
        while (waiting()) reports.push_back(read());
        return reports;
    }

private:
    int fd_;
};

std::vector<std::uint8_t> identityRequest() {
    std::vector<std::uint8_t> request(60, 0);
    request[0] = requestReportId;
    request[1] = command::queryIdentity;
    return request;
}

std::vector<std::uint8_t> numbered(std::uint8_t number) { return {replyReportId, number, 0, 0}; }

using FuseNodeQueueTest = HidrawFuseTest;

TEST_F(FuseNodeQueueTest, EveryOpenFileGetsItsOwnCopyOfEveryReplyFromItsOpenOn) {
    SimulatedUnit unit;
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, &unit, 0}));
    OpenNode asking(node_->path());
    OpenNode listening(node_->path());
    ASSERT_TRUE(asking.isOpen() && listening.isOpen());

    ASSERT_TRUE(asking.write(identityRequest()));
    OpenNode latecomer(node_->path());
    const std::vector<std::uint8_t> reply = asking.read();
    ASSERT_EQ(reply.size(), 60u);
    EXPECT_EQ(reply[1], command::queryIdentity);
    EXPECT_EQ(listening.readAll(), (std::vector<std::vector<std::uint8_t>>{reply}))
        << "the file that did not ask still has its copy after the asking one read";
    EXPECT_FALSE(latecomer.waiting()) << "a file opened after the reply never sees it";
    EXPECT_FALSE(asking.waiting());

    // A report that arrives by itself reaches every open file, the latecomer too.
    node_->queueReply(numbered(9));
    for (OpenNode* file : {&asking, &listening, &latecomer}) {
        EXPECT_EQ(file->readAll(), (std::vector<std::vector<std::uint8_t>>{numbered(9)}));
    }
}

TEST_F(FuseNodeQueueTest, AReadTakesOneWholeReportWhateverItsBufferAndWaitsForItsOwnFile) {
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, nullptr, 0}));
    OpenNode early(node_->path());
    node_->queueReply({replyReportId, 1, 2, 3, 4, 5});
    OpenNode late(node_->path());
    EXPECT_EQ(early.read(3), (std::vector<std::uint8_t>{replyReportId, 1, 2})) << "the rest of it is dropped";
    EXPECT_FALSE(early.waiting());

    // The late file has nothing yet: its read waits for the next report, not the early file's.
    std::vector<std::uint8_t> taken;
    std::thread reader([&] { taken = late.read(); });
    node_->queueReply(numbered(7));
    reader.join();
    EXPECT_EQ(taken, numbered(7));
    EXPECT_EQ(early.readAll(), (std::vector<std::vector<std::uint8_t>>{numbered(7)}));
}

TEST_F(FuseNodeQueueTest, AFullFileDropsNewerReportsForItselfAlone) {
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, nullptr, 0}));
    OpenNode neverReads(node_->path());
    OpenNode reads(node_->path());
    std::vector<std::vector<std::uint8_t>> oldest;
    for (std::uint8_t i = 0; i < hidrawWaitingReports + 5; ++i) {
        node_->queueReply(numbered(i));
        if (i < hidrawWaitingReports) oldest.push_back(numbered(i));
    }
    EXPECT_EQ(reads.readAll(), oldest) << "the oldest are kept, the newer dropped";

    node_->queueReply(numbered(200));
    EXPECT_EQ(reads.readAll(), (std::vector<std::vector<std::uint8_t>>{numbered(200)}));
    EXPECT_EQ(neverReads.readAll(), oldest) << "a full file took nothing more";
}

TEST_F(FuseNodeQueueTest, AClosedFileIsForgotten) {
    SERVE_OR_SKIP((FuseNodeConfig{unitReportDescriptor, tuneCubeIds, nullptr, 0}));
    OpenNode first(node_->path());
    OpenNode second(node_->path());
    EXPECT_EQ(node_->openFiles(), 2u);
    first.close();
    // The kernel tells the server of a release after close() has returned.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (node_->openFiles() != 1u && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    EXPECT_EQ(node_->openFiles(), 1u);
    node_->queueReply(numbered(3));
    EXPECT_EQ(second.readAll(), (std::vector<std::vector<std::uint8_t>>{numbered(3)}));
}

}  // namespace
