// Simulated units plugged in and pulled out on a schedule, as device events for the terminal
// program's wait: each step comes its delay after the program began to wait for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_transport.h"
#include "ui/terminal/device_events.h"

struct PlugStep {
    std::uint32_t delayMs;
    std::u16string path;
    bool plugIn;  // false: pull out
};

class PlugScript final : public DeviceEvents {
public:
    // Takes over the transport's plug notifications for its lifetime.
    PlugScript(SimTransport& transport, std::vector<PlugStep> steps);
    ~PlugScript() override;
    PlugScript(const PlugScript&) = delete;
    PlugScript& operator=(const PlugScript&) = delete;

    int descriptor() override;
    void take(std::vector<DeviceEvent>& events) override;
    bool finished() const { return next_ >= steps_.size(); }

private:
    SimTransport& transport_;
    std::vector<PlugStep> steps_;
    std::size_t next_ = 0;
    int timer_ = -1;
    bool armed_ = false;
    std::vector<DeviceEvent> heard_;
};
