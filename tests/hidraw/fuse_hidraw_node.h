// A hidraw node served through FUSE inside the test process, so that the Linux backend's real
// open/ioctl/write/read/poll run against a simulated programming unit. The node answers the
// hidraw ioctls (raw info, descriptor size, descriptor), hands each written report to the unit
// and queues the unit's reply; a read or poll waits until a reply is queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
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

    // Makes a reply readable, from any thread (a late answer).
    void queueReply(std::vector<std::uint8_t> reply);
    // How many times a caller has polled the node.
    unsigned pollRequests() const { return pollRequests_.load(); }

    // Reports the node received, as written.
    std::vector<std::vector<std::uint8_t>> writtenReports() const;

    // The FUSE operations; public for the C callback table only.
    void handleOpen(fuse_req_t req, struct fuse_file_info* fi);
    void handleWrite(fuse_req_t req, const char* buffer, std::size_t size);
    void handleRead(fuse_req_t req, std::size_t size);
    void handlePoll(fuse_req_t req, fuse_pollhandle* handle);
    void handleIoctl(fuse_req_t req, unsigned int command, std::size_t outSize);

private:
    void stop();

    FuseNodeConfig config_;
    std::string mountDir_;
    std::string nodePath_;
    fuse_session* session_ = nullptr;
    bool mounted_ = false;
    std::thread loop_;

    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> written_;
    std::deque<std::vector<std::uint8_t>> replies_;
    fuse_req_t waitingRead_ = nullptr;
    std::size_t waitingReadSize_ = 0;
    fuse_pollhandle* waitingPoll_ = nullptr;
    std::atomic<unsigned> pollRequests_{0};
};
