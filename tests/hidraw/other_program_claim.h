// Another program beside the one under test: an open file of a hidraw node that claims the
// unit as the hidraw backend does, with a lock on its open file that the kernel keeps (also
// for a FUSE node, which has no lock operation of its own).
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

class OtherProgramClaim {
public:
    // Opens the node; claims it at once unless told not to.
    explicit OtherProgramClaim(const std::string& path, bool claimNow = true)
        : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        if (claimNow) tryClaim();
    }
    ~OtherProgramClaim() { release(); }
    OtherProgramClaim(const OtherProgramClaim&) = delete;
    OtherProgramClaim& operator=(const OtherProgramClaim&) = delete;

    // Claims the unit without waiting; false when it is held by someone else (or not open).
    // Never asks the node's server, so it may be called from inside it.
    bool tryClaim() {
        holds_ = holds_ || (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0);
        return holds_;
    }
    bool holds() const { return holds_; }
    // Lets go of the claim, keeping the file open.
    void unclaim() {
        if (holds_) ::flock(fd_, LOCK_UN);
        holds_ = false;
    }
    // Closes the file, and the claim with it.
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        holds_ = false;
    }

private:
    int fd_ = -1;
    bool holds_ = false;
};
