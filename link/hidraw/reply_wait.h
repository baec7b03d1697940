// How the hidraw transport waits for a reply: the time, and the wait for a node to become
// readable. The transport cuts a reply wait into slices and serves the window between them;
// tests put in a simulated time, so that how many slices a wait has does not depend on how
// busy the machine is.
#pragma once

#include <poll.h>

#include <chrono>

class ReplyWait {
public:
    virtual ~ReplyWait() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    // As poll(2) on the one descriptor, for at most `milliseconds`.
    virtual int poll(pollfd& waiting, int milliseconds) = 0;
};

// The steady clock and poll(2).
ReplyWait& systemReplyWait();
