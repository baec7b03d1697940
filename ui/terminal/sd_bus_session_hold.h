// The terminal program's session hold: a logind inhibitor lock on shutdown, sleep and idle,
// mode "block", asked for over the system bus with sd-bus (the terminal program has no Qt)
// and held for as long as the update writes (what `systemd-inhibit --list` shows). logind
// keeps it while this program keeps the descriptor it handed out, and drops it when that is
// closed, also when the program dies.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "update/session_hold.h"

class SdBusSessionHold final : public SessionHold {
public:
    // `answerWithin` bounds the whole of hold(): connecting, the bus's greeting, logind's answer.
    explicit SdBusSessionHold(std::chrono::milliseconds answerWithin = std::chrono::seconds(1))
        : answerWithin_(answerWithin) {}
    ~SdBusSessionHold() override { release(); }
    SdBusSessionHold(const SdBusSessionHold&) = delete;
    SdBusSessionHold& operator=(const SdBusSessionHold&) = delete;

    // Without a system bus, or without logind on it, nothing is held and nothing is said.
    void hold(const char16_t* reason) override;
    void release() override;
    bool holding() const { return inhibitor_ >= 0; }

    // Told why when logind is there but nothing could be held (refused, or no answer in time).
    std::function<void(const std::string& why)> onNotHeld;

private:
    std::chrono::milliseconds answerWithin_;
    int inhibitor_ = -1;
};
