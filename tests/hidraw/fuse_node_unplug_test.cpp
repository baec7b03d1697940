// A unit pulled out while programs still hold its node open: the FUSE node must fail them as
// the kernel's hidraw does for a removed device, or the programs' handling of a pulled unit is
// never tried on the real backend. Replies already queued are still read; after them a read
// fails with EIO (also one that was waiting), a poll wakes with POLLERR | POLLHUP, and a write,
// an ioctl or a new open fails with ENODEV without reaching the unit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "link/commands.h"
#include "sim/simulated_unit.h"
#include "tests/hidraw/hidraw_fuse_fixture.h"

namespace {

// Far beyond what a working node needs: only a node that never answers gets here.
constexpr std::chrono::seconds brokenNodeBound{10};

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)), error_(errno) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }
    int openError() const { return fd_ >= 0 ? 0 : error_; }

private:
    int fd_;
    int error_;
};

// A call's result and errno, or its errno alone when it failed.
struct CallResult {
    long result;
    int error;
};
CallResult call(long result) { return {result, result < 0 ? errno : 0}; }

std::vector<std::uint8_t> identityRequest() {
    std::vector<std::uint8_t> request(60, 0);
    request[0] = requestReportId;
    request[1] = command::queryIdentity;
    return request;
}

bool becomes(const std::function<bool()>& condition) {
    const auto bound = std::chrono::steady_clock::now() + brokenNodeBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > bound) return false;
        std::this_thread::yield();
    }
    return true;
}

using FuseNodeUnplugTest = HidrawFuseTest;

TEST_F(FuseNodeUnplugTest, FilesStillOpenFailAsTheKernelFailsThemForARemovedDevice) {
    SimulatedUnit unit;
    serve(FuseNodeConfig{unitReportDescriptor, tuneCubeIds, &unit, 0});
    if (skipped()) GTEST_SKIP() << "FUSE node unavailable: " << skipReason_;

    OpenFile withReply(node_->path());
    const std::vector<std::uint8_t> request = identityRequest();
    ASSERT_EQ(::write(withReply.fd(), request.data(), request.size()), static_cast<ssize_t>(request.size()));
    OpenFile empty(node_->path());
    OpenFile reading(node_->path());
    OpenFile polling(node_->path());
    ASSERT_TRUE(empty.fd() >= 0 && reading.fd() >= 0 && polling.fd() >= 0);

    // A read and a poll held by the node until something happens to their files.
    std::uint8_t readBuffer[64];
    std::packaged_task<CallResult()> heldRead(
        [&] { return call(::read(reading.fd(), readBuffer, sizeof readBuffer)); });
    std::future<CallResult> readDone = heldRead.get_future();
    std::thread reader(std::move(heldRead));
    pollfd pollWaiting{polling.fd(), POLLIN, 0};
    const unsigned pollsBefore = node_->pollRequests();
    std::packaged_task<CallResult()> heldPoll([&] { return call(::poll(&pollWaiting, 1, -1)); });
    std::future<CallResult> pollDone = heldPoll.get_future();
    std::thread poller(std::move(heldPoll));
    const bool bothHeld = becomes([&] { return node_->readsWaiting() == 1 && node_->pollRequests() > pollsBefore; });
    EXPECT_TRUE(bothHeld) << "the read and the poll should be waiting for a reply";
    const std::uint32_t requestsBefore = unit.requestCount(command::queryIdentity);
    const std::size_t writtenBefore = node_->writtenReports().size();

    node_->unplug();

    const bool woken = readDone.wait_for(brokenNodeBound) == std::future_status::ready &&
                       pollDone.wait_for(brokenNodeBound) == std::future_status::ready;
    // A node that left them waiting is unmounted, which ends the calls, so the test can end.
    if (!woken) node_.reset();
    reader.join();
    poller.join();
    ASSERT_TRUE(bothHeld && woken) << "the held read and poll were not woken";
    const CallResult read = readDone.get();
    EXPECT_EQ(read.result, -1);
    EXPECT_EQ(read.error, EIO);
    EXPECT_EQ(pollDone.get().result, 1);
    EXPECT_EQ(pollWaiting.revents & (POLLERR | POLLHUP), POLLERR | POLLHUP);

    // The reply queued before the pull is still there, and nothing after it.
    std::uint8_t reply[64];
    EXPECT_EQ(::read(withReply.fd(), reply, sizeof reply), 60);
    EXPECT_EQ(reply[1], command::queryIdentity);
    const struct {
        const char* what;
        std::function<long()> run;
        int error;
    } cases[] = {
        {"read after the queued reply", [&] { return ::read(withReply.fd(), reply, sizeof reply); }, EIO},
        {"read of an empty file", [&] { return ::read(empty.fd(), reply, sizeof reply); }, EIO},
        {"write", [&] { return ::write(empty.fd(), request.data(), request.size()); }, ENODEV},
        {"ioctl",
         [&] {
             hidraw_devinfo info{};
             return static_cast<long>(::ioctl(empty.fd(), HIDIOCGRAWINFO, &info));
         },
         ENODEV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CallResult result = call(c.run());
        EXPECT_EQ(result.result, -1);
        EXPECT_EQ(result.error, c.error);
    }
    pollfd afterwards{empty.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&afterwards, 1, 0), 1);
    EXPECT_EQ(afterwards.revents & (POLLERR | POLLHUP), POLLERR | POLLHUP);
    EXPECT_EQ(OpenFile(node_->path()).openError(), ENODEV);

    EXPECT_EQ(unit.requestCount(command::queryIdentity), requestsBefore) << "a request reached the pulled unit";
    EXPECT_EQ(node_->writtenReports().size(), writtenBefore);
}

}  // namespace
