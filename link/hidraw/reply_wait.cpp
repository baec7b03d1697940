/*
 * Supplies the real steady clock and poll(2) behind a ReplyWait, as one instance made on first use
 * and shared afterwards.
 */
#include "link/hidraw/reply_wait.h"

namespace {

class SystemReplyWait : public ReplyWait {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    int poll(pollfd& waiting, int milliseconds) override { return ::poll(&waiting, 1, milliseconds); }
};

}  // namespace

ReplyWait& systemReplyWait() {
    static SystemReplyWait wait;
    return wait;
}
