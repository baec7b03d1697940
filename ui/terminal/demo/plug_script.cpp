/*
 * Plays plug steps against a simulated transport through a timerfd. descriptor arms the timer for
 * the next step's delay when nothing is pending. take, once the timer has fired, plugs or pulls
 * that step's unit and moves on. The transport's plug notifications collect in heard_, and take
 * hands them out as device events.
 */
#include "ui/terminal/demo/plug_script.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <utility>

PlugScript::PlugScript(SimTransport& transport, std::vector<PlugStep> steps)
    : transport_(transport),
      steps_(std::move(steps)),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    transport_.onPlugChange = [this](const std::u16string& path, bool arrived) {
        heard_.push_back({arrived ? DeviceChange::arrived : DeviceChange::removed, path});
    };
}

PlugScript::~PlugScript() {
    transport_.onPlugChange = nullptr;
    if (timer_ >= 0) close(timer_);
}

int PlugScript::descriptor() {
    if (!armed_ && !finished()) {
        // A delay of 0 still has to come through the timer: a zeroed timer is a stopped one.
        const std::uint32_t delayMs = steps_[next_].delayMs;
        itimerspec due{};
        due.it_value.tv_sec = delayMs / 1000;
        // For example, 1500 ms becomes 1 s and 500000000 ns; 0 ms becomes 1 ns.
        due.it_value.tv_nsec = delayMs == 0 ? 1 : static_cast<long>(delayMs % 1000) * 1000000L;
        timerfd_settime(timer_, 0, &due, nullptr);
        armed_ = true;
    }
    return timer_;
}

void PlugScript::take(std::vector<DeviceEvent>& events) {
    std::uint64_t expirations = 0;
    // The timer is non-blocking: without an expiration no step runs, but the heard events still go
    // out below.
    if (read(timer_, &expirations, sizeof expirations) == sizeof expirations && armed_ && !finished()) {
        armed_ = false;
        const PlugStep& step = steps_[next_++];
        if (step.plugIn) {
            transport_.plug(step.path);
        } else {
            transport_.unplug(step.path);
        }
    }
    for (DeviceEvent& event : heard_) events.push_back(std::move(event));
    heard_.clear();
}
