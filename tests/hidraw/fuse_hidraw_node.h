// A hidraw node served through FUSE inside the test process, so that the Linux backend's real
// open/ioctl/write/read/poll/flock run against a simulated programming unit. The node answers
// the hidraw ioctls (raw info, descriptor size, descriptor) and hands each written report to
// the unit. As the kernel does, every open file of the node gets its own copy of every reply,
// whichever open file the request came through, and keeps at most hidrawWaitingReports of
// them; a read or poll waits until its own open file has a reply. flock() needs nothing here:
// without a FUSE lock operation the kernel keeps the locks itself, as on a real node.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/hid_transport.h"

class SimulatedUnit;
struct fuse_session;
struct fuse_pollhandle;
typedef struct fuse_req* fuse_req_t;

// A programming unit's report descriptor: a vendor collection with output report 1 and input
// report 2 of 59 bytes each, 60 with the report id.
extern const std::vector<std::uint8_t> unitReportDescriptor;

// The kernel's ring per open file has 64 slots and keeps one free: a report that arrives while
// 63 wait is dropped for that open file alone.
constexpr std::size_t hidrawWaitingReports = 63;

struct FuseNodeConfig {
    std::vector<std::uint8_t> descriptor;
    HidAttributes ids;
    // The unit behind the node; null for a node that takes requests and never answers.
    SimulatedUnit* unit = nullptr;
    // Nonzero: every open of the node is refused with this errno.
    int openError = 0;
    // Nonzero: a write takes no more than this many bytes and tells so (a report cut short).
    std::size_t writeTakes = 0;
};

class FuseHidrawNode {
public:
    explicit FuseHidrawNode(FuseNodeConfig config);
    ~FuseHidrawNode();
    FuseHidrawNode(const FuseHidrawNode&) = delete;
    FuseHidrawNode& operator=(const FuseHidrawNode&) = delete;

    // Mounts the node and starts serving it. False, with the reason, where FUSE is unusable.
    bool start(std::string& whyNot);
    const std::string& path() const { return nodePath_; }
    std::u16string path16() const { return std::u16string(nodePath_.begin(), nodePath_.end()); }

    // A report from the unit, from any thread (a late answer, or one to another program's
    // request): it arrives on every file open now.
    void queueReply(std::vector<std::uint8_t> reply);
    // Called on the serving thread with each request the unit has answered, once its reply is
    // on every open file's queue and before the write returns; may queue more replies.
    void afterEachReply(std::function<void(const std::vector<std::uint8_t>& request)> hook);
    // How many times a caller has polled the node.
    unsigned pollRequests() const { return pollRequests_.load(); }
    // Files of the node open now (released ones are gone once the kernel has said so).
    std::size_t openFiles() const;

    // Reports the node received, as written, through whichever open file.
    std::vector<std::vector<std::uint8_t>> writtenReports() const;
    // When each of those reached the node and when the unit's reply to it was queued (no
    // time where the unit gave none): the pauses the unit saw between a reply and a request.
    struct ReportTimes {
        std::chrono::steady_clock::time_point received;
        std::chrono::steady_clock::time_point answered;
    };
    std::vector<ReportTimes> reportTimes() const;

    // The unit is pulled out, and the node answers as the kernel's does for a removed device on
    // the files still open: a read finds the replies already queued, then fails with EIO (one
    // held waiting is woken with it), a poll tells POLLERR | POLLHUP, and a write, an ioctl or a
    // new open fails with ENODEV. Nothing reaches the unit any more.
    void unplug();
    bool unplugged() const;
    // Reads held until a reply arrives, on all open files together.
    std::size_t readsWaiting() const;

    // The FUSE operations; public for the C callback table only.
    void handleOpen(fuse_req_t req, struct fuse_file_info* fi);
    void handleRelease(fuse_req_t req, std::uint64_t file);
    void handleWrite(fuse_req_t req, const char* buffer, std::size_t size);
    void handleRead(fuse_req_t req, std::uint64_t file, std::size_t size);
    void handlePoll(fuse_req_t req, std::uint64_t file, fuse_pollhandle* handle);
    void handleIoctl(fuse_req_t req, unsigned int command, std::size_t outSize);

private:
    // What the kernel keeps for one open file of a hidraw node.
    struct OpenFile {
        std::deque<std::vector<std::uint8_t>> replies;
        fuse_req_t waitingRead = nullptr;
        std::size_t waitingReadSize = 0;
        fuse_pollhandle* waitingPoll = nullptr;
    };
    // With mutex_ held: the report goes to every open file, and wakes its waiting read or poll.
    void deliverLocked(const std::vector<std::uint8_t>& reply);
    void stop();

    FuseNodeConfig config_;
    std::string mountDir_;
    std::string nodePath_;
    fuse_session* session_ = nullptr;
    bool mounted_ = false;
    std::thread loop_;

    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> written_;
    std::vector<ReportTimes> writtenTimes_;
    std::map<std::uint64_t, OpenFile> files_;
    std::uint64_t nextFile_ = 1;
    bool unplugged_ = false;
    std::function<void(const std::vector<std::uint8_t>&)> afterReply_;
    std::atomic<unsigned> pollRequests_{0};
};
