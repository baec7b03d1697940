// Serves a FUSE file system with a root directory and one file, inode 2. Its open, read, write,
// poll, release and ioctl calls are forwarded to the FuseHidrawNode handed to fuse_session_new.
// start mounts it in a fresh temporary folder and runs the session loop on a thread of its own, so
// the handle methods run there while the test calls the others; mutex_ guards what they share. A
// write goes to the SimulatedUnit, and deliverLocked copies its reply to every open file's queue
// or to a held read. stop, run by the destructor, ends the loop and unmounts.
#define FUSE_USE_VERSION 35
#include "tests/hidraw/fuse_hidraw_node.h"

#include <fuse_lowlevel.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "sim/simulated_unit.h"

namespace {

constexpr fuse_ino_t rootInode = FUSE_ROOT_ID;
constexpr fuse_ino_t nodeInode = 2;
constexpr const char* nodeName = "hidraw0";

// The user data is the node that start passed as this to fuse_session_new.
FuseHidrawNode& nodeOf(fuse_req_t req) { return *static_cast<FuseHidrawNode*>(fuse_req_userdata(req)); }

// Every inode but the root is described as the node, a regular file, so callers reject unknown
// inodes first.
struct stat attributesOf(fuse_ino_t inode) {
    struct stat st {};
    st.st_ino = inode;
    if (inode == rootInode) {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    } else {
        st.st_mode = S_IFREG | 0600;
        st.st_nlink = 1;
    }
    return st;
}

void onLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    // Only hidraw0 directly under the root resolves. The zero entry timeouts make the kernel ask
    // again on each lookup.
    if (parent != rootInode || std::strcmp(name, nodeName) != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    fuse_entry_param entry{};
    entry.ino = nodeInode;
    entry.attr = attributesOf(nodeInode);
    fuse_reply_entry(req, &entry);
}

void onGetattr(fuse_req_t req, fuse_ino_t inode, fuse_file_info*) {
    if (inode != rootInode && inode != nodeInode) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const struct stat st = attributesOf(inode);
    fuse_reply_attr(req, &st, 0);
}

void onOpen(fuse_req_t req, fuse_ino_t inode, fuse_file_info* fi) {
    if (inode != nodeInode) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    nodeOf(req).handleOpen(req, fi);
}

void onRelease(fuse_req_t req, fuse_ino_t inode, fuse_file_info* fi) {
    if (inode != nodeInode) {
        fuse_reply_err(req, 0);
        return;
    }
    nodeOf(req).handleRelease(req, fi->fh);
}

// Inode and offset are ignored: the node is nonseekable, and each write is one report.
void onWrite(fuse_req_t req, fuse_ino_t, const char* buffer, size_t size, off_t, fuse_file_info*) {
    nodeOf(req).handleWrite(req, buffer, size);
}

void onRead(fuse_req_t req, fuse_ino_t, size_t size, off_t, fuse_file_info* fi) {
    nodeOf(req).handleRead(req, fi->fh, size);
}

void onPoll(fuse_req_t req, fuse_ino_t, fuse_file_info* fi, fuse_pollhandle* handle) {
    nodeOf(req).handlePoll(req, fi->fh, handle);
}

void onIoctl(fuse_req_t req, fuse_ino_t, unsigned int command, void*, fuse_file_info*, unsigned flags, const void*,
             size_t, size_t outSize) {
    // 32-bit compat ioctls are refused with ENOSYS. outSize is how much the kernel lets the reply
    // carry.
    if (flags & FUSE_IOCTL_COMPAT) {
        fuse_reply_err(req, ENOSYS);
        return;
    }
    nodeOf(req).handleIoctl(req, command, outSize);
}

// Built by a lambda that runs once, so operations left unset stay null and FUSE's defaults apply
// to them.
const fuse_lowlevel_ops nodeOperations = [] {
    fuse_lowlevel_ops ops{};
    ops.lookup = onLookup;
    ops.getattr = onGetattr;
    ops.open = onOpen;
    ops.release = onRelease;
    ops.write = onWrite;
    ops.read = onRead;
    ops.poll = onPoll;
    ops.ioctl = onIoctl;
    return ops;
}();

}  // namespace

const std::vector<std::uint8_t> unitReportDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x85, 0x01,
    0x95, 0x3B, 0x09, 0x01, 0x91, 0x02, 0x85, 0x02, 0x95, 0x3B, 0x09, 0x01, 0x81, 0x02, 0xC0,
};

FuseHidrawNode::FuseHidrawNode(FuseNodeConfig config) : config_(std::move(config)) {}

FuseHidrawNode::~FuseHidrawNode() { stop(); }

// Each step needs the one before it. A failure after mkdtemp leaves mountDir_ set, and a failure
// after fuse_session_new leaves session_ set. The destructor's stop therefore still removes the
// folder and destroys the session, with mounted_ false so no unmount is tried.
bool FuseHidrawNode::start(std::string& whyNot) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot = std::string("/dev/fuse cannot be used: ") + std::strerror(errno);
        return false;
    }
    char folder[] = "/tmp/miralo-hidraw-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        whyNot = std::string("no temporary folder: ") + std::strerror(errno);
        return false;
    }
    mountDir_ = folder;
    nodePath_ = mountDir_ + "/" + nodeName;

    char programName[] = "miralo-hidraw-node";
    char* argv[] = {programName, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    session_ = fuse_session_new(&args, &nodeOperations, sizeof(nodeOperations), this);
    fuse_opt_free_args(&args);
    if (session_ == nullptr) {
        whyNot = "fuse_session_new failed";
        return false;
    }
    if (fuse_session_mount(session_, mountDir_.c_str()) != 0) {
        whyNot = "mounting a FUSE file system failed (no permission to mount?)";
        return false;
    }
    mounted_ = true;
    loop_ = std::thread([session = session_] { fuse_session_loop(session); });
    return true;
}

// fuse_session_exit comes before the unmounts, so the woken loop ends instead of reading again.
// The thread is joined before the session is unmounted and destroyed. Poll handles are destroyed
// before their session. Afterwards session_ is null and mountDir_ is empty, so a second call does
// nothing.
void FuseHidrawNode::stop() {
    if (session_ != nullptr) {
        if (mounted_) {
            fuse_session_exit(session_);
            // A forced unmount aborts the connection even while a file is still open (a test
            // that failed half-way): the loop wakes out of its read, and any later use of a
            // leaked descriptor fails instead of waiting for a server that is gone.
            umount2(mountDir_.c_str(), MNT_FORCE);
            umount2(mountDir_.c_str(), MNT_DETACH);
            if (loop_.joinable()) loop_.join();
            fuse_session_unmount(session_);
        }
        for (auto& [id, file] : files_) {
            if (file.waitingPoll != nullptr) fuse_pollhandle_destroy(file.waitingPoll);
        }
        files_.clear();
        fuse_session_destroy(session_);
        session_ = nullptr;
    }
    if (!mountDir_.empty()) rmdir(mountDir_.c_str());
    mountDir_.clear();
}

std::vector<std::vector<std::uint8_t>> FuseHidrawNode::writtenReports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

std::vector<FuseHidrawNode::ReportTimes> FuseHidrawNode::reportTimes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writtenTimes_;
}

std::size_t FuseHidrawNode::openFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.size();
}

// Held reads fail with EIO at once. Each waiting poll is notified and its handle dropped, so the
// poller asks again and then sees POLLERR | POLLHUP. Queued replies stay, for reads to drain.
void FuseHidrawNode::unplug() {
    std::lock_guard<std::mutex> lock(mutex_);
    unplugged_ = true;
    for (auto& [id, file] : files_) {
        if (file.waitingRead != nullptr) {
            fuse_reply_err(file.waitingRead, EIO);
            file.waitingRead = nullptr;
        }
        if (file.waitingPoll != nullptr) {
            fuse_lowlevel_notify_poll(file.waitingPoll);
            fuse_pollhandle_destroy(file.waitingPoll);
            file.waitingPoll = nullptr;
        }
    }
}

bool FuseHidrawNode::unplugged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unplugged_;
}

std::size_t FuseHidrawNode::readsWaiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        files_.begin(), files_.end(), [](const auto& entry) { return entry.second.waitingRead != nullptr; }));
}

void FuseHidrawNode::afterEachReply(std::function<void(const std::vector<std::uint8_t>& request)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    afterReply_ = std::move(hook);
}

void FuseHidrawNode::handleOpen(fuse_req_t req, fuse_file_info* fi) {
    // unplugged() takes mutex_ itself, so it is called before any lock is held. openError wins
    // over an unplug.
    if (config_.openError != 0 || unplugged()) {
        fuse_reply_err(req, config_.openError != 0 ? config_.openError : ENODEV);
        return;
    }
    // A device node: no page cache, no seeking; every read and write reaches the node.
    fi->direct_io = 1;
    fi->nonseekable = 1;
    {
        // Replies that came before the open are not this file's: its queue starts empty.
        std::lock_guard<std::mutex> lock(mutex_);
        // File handles start at 1 and only grow, so this node never reuses a released file's
        // handle.
        fi->fh = nextFile_++;
        files_[fi->fh] = OpenFile{};
    }
    fuse_reply_open(req, fi);
}

void FuseHidrawNode::handleRelease(fuse_req_t req, std::uint64_t file) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = files_.find(file);
        if (found != files_.end()) {
            if (found->second.waitingPoll != nullptr) fuse_pollhandle_destroy(found->second.waitingPoll);
            files_.erase(found);
        }
    }
    fuse_reply_err(req, 0);
}

// The report and its arrival time are recorded even when the write is later cut short or refused.
// index keeps the report's place in writtenTimes_ for the answer time. The unit is called with
// mutex_ released, and the lock is taken again only to queue the reply.
void FuseHidrawNode::handleWrite(fuse_req_t req, const char* buffer, std::size_t size) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer);
    const auto received = std::chrono::steady_clock::now();
    std::size_t index = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (unplugged_) {
            fuse_reply_err(req, ENODEV);
            return;
        }
        index = written_.size();
        written_.emplace_back(bytes, bytes + size);
        writtenTimes_.push_back({received, {}});
    }
    // For example, with writeTakes 30 and a 60-byte report, the write tells 30 bytes and the unit
    // never sees the request. A report of 30 bytes or less goes through.
    if (config_.writeTakes != 0 && size > config_.writeTakes) {
        fuse_reply_write(req, config_.writeTakes);
        return;
    }
    if (config_.unit == nullptr) {
        fuse_reply_write(req, size);
        return;
    }
    const SimIoOutcome taken = config_.unit->receiveRequest(bytes, static_cast<std::uint32_t>(size));
    if (!taken.ok) {
        // An error code of zero still fails the write, as EIO.
        fuse_reply_err(req, static_cast<int>(taken.errorCode != 0 ? taken.errorCode : EIO));
        return;
    }
    // The unit's answer is an input report of the device: every open file gets it, not only
    // the one that asked. It is queued before the write returns, so that a test knows where it
    // stands. A unit that stays silent queues nothing.
    std::vector<std::uint8_t> reply(std::min<std::uint32_t>(config_.unit->config().inputReportLength, 64));
    if (config_.unit->sendReply(reply.data(), static_cast<std::uint32_t>(reply.size())).ok) {
        std::function<void(const std::vector<std::uint8_t>&)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            deliverLocked(reply);
            writtenTimes_[index].answered = std::chrono::steady_clock::now();
            hook = afterReply_;
        }
        // The hook runs after mutex_ is released, so it can call queueReply without a deadlock. It
        // gets its own copy of the request bytes.
        if (hook) hook(std::vector<std::uint8_t>(bytes, bytes + size));
    }
    fuse_reply_write(req, size);
}

void FuseHidrawNode::queueReply(std::vector<std::uint8_t> reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    deliverLocked(reply);
}

void FuseHidrawNode::deliverLocked(const std::vector<std::uint8_t>& reply) {
    for (auto& [id, file] : files_) {
        if (file.waitingRead != nullptr) {
            // A read held for this file takes the report at once (its queue is empty then).
            fuse_reply_buf(file.waitingRead, reinterpret_cast<const char*>(reply.data()),
                           std::min(file.waitingReadSize, reply.size()));
            file.waitingRead = nullptr;
            continue;
        }
        // A file whose queue already holds 63 reports loses this one, while the other files still
        // get it.
        if (file.replies.size() >= hidrawWaitingReports) continue;
        file.replies.push_back(reply);
        // Poll handles are one-shot: each is notified once, then destroyed, and the next poll
        // registers a new one.
        if (file.waitingPoll != nullptr) {
            fuse_lowlevel_notify_poll(file.waitingPoll);
            fuse_pollhandle_destroy(file.waitingPoll);
            file.waitingPoll = nullptr;
        }
    }
}

// Checked in this order: an unknown handle gets EBADF, an empty queue after an unplug gets EIO, an
// empty queue otherwise holds the request, and a non-empty queue gives up its oldest report.
void FuseHidrawNode::handleRead(fuse_req_t req, std::uint64_t file, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = files_.find(file);
    if (found == files_.end()) {
        fuse_reply_err(req, EBADF);
        return;
    }
    OpenFile& open = found->second;
    if (open.replies.empty() && unplugged_) {
        fuse_reply_err(req, EIO);
        return;
    }
    if (open.replies.empty()) {
        // Held like a hidraw read: answered when the next report arrives.
        open.waitingRead = req;
        open.waitingReadSize = size;
        return;
    }
    // One whole report per read; what does not fit the caller's buffer is dropped with it.
    const auto& reply = open.replies.front();
    fuse_reply_buf(req, reinterpret_cast<const char*>(reply.data()), std::min(size, reply.size()));
    open.replies.pop_front();
}

void FuseHidrawNode::handlePoll(fuse_req_t req, std::uint64_t file, fuse_pollhandle* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++pollRequests_;
    const auto found = files_.find(file);
    if (found == files_.end()) {
        if (handle != nullptr) fuse_pollhandle_destroy(handle);
        fuse_reply_poll(req, POLLERR);
        return;
    }
    OpenFile& open = found->second;
    // Writes never block here, so the file is always writable.
    unsigned events = POLLOUT | POLLWRNORM;
    if (!open.replies.empty()) events |= POLLIN | POLLRDNORM;
    if (unplugged_) events |= POLLERR | POLLHUP;
    // A file with something to tell now needs no wake-up later.
    if (!open.replies.empty() || unplugged_) {
        if (handle != nullptr) fuse_pollhandle_destroy(handle);
    } else if (handle != nullptr) {
        // A newer handle replaces one kept earlier, which is destroyed.
        if (open.waitingPoll != nullptr) fuse_pollhandle_destroy(open.waitingPoll);
        open.waitingPoll = handle;
    }
    fuse_reply_poll(req, events);
}

void FuseHidrawNode::handleIoctl(fuse_req_t req, unsigned int command, std::size_t outSize) {
    // Once the unit is unplugged, every ioctl fails with ENODEV before the command is looked at. A
    // reply area smaller than the answer falls through to ENOTTY, like an unknown command.
    if (unplugged()) {
        fuse_reply_err(req, ENODEV);
    } else if (command == HIDIOCGRAWINFO && outSize >= sizeof(hidraw_devinfo)) {
        hidraw_devinfo info{};
        info.bustype = 3;  // USB
        // hidraw_devinfo declares vendor and product as __s16, hence the casts.
        info.vendor = static_cast<__s16>(config_.ids.vendorId);
        info.product = static_cast<__s16>(config_.ids.productId);
        fuse_reply_ioctl(req, 0, &info, sizeof info);
    } else if (command == HIDIOCGRDESCSIZE && outSize >= sizeof(int)) {
        const int size = static_cast<int>(config_.descriptor.size());
        fuse_reply_ioctl(req, 0, &size, sizeof size);
    } else if (command == HIDIOCGRDESC && outSize >= sizeof(hidraw_report_descriptor)) {
        // The request carries no input here, so the caller's size is unknown: send it all.
        auto descriptor = std::make_unique<hidraw_report_descriptor>();
        // A descriptor longer than HID_MAX_DESCRIPTOR_SIZE is cut to fit the value array. size
        // tells how many bytes are valid, and the whole structure is sent.
        const std::size_t size = std::min<std::size_t>(config_.descriptor.size(), HID_MAX_DESCRIPTOR_SIZE);
        descriptor->size = static_cast<__u32>(size);
        std::copy_n(config_.descriptor.begin(), size, descriptor->value);
        fuse_reply_ioctl(req, 0, descriptor.get(), sizeof *descriptor);
    } else {
        fuse_reply_err(req, ENOTTY);
    }
}
