#include "ui/terminal/sd_bus_session_hold.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/utf_text.h"

namespace {

constexpr char inhibitWhat[] = "shutdown:sleep:idle";
constexpr char inhibitWho[] = "miralo60-flash";
constexpr char inhibitMode[] = "block";

struct InhibitCall {
    bool answered = false;
    int inhibitor = -1;
    bool logindAbsent = false;
    std::string error;
};

int takeInhibitReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    InhibitCall& call = *static_cast<InhibitCall*>(userdata);
    call.answered = true;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply); error != nullptr) {
        // A bus without logind on it is a machine without logind, not a failure.
        call.logindAbsent = sd_bus_error_has_name(error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                            sd_bus_error_has_name(error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
        call.error = error->message != nullptr ? error->message : (error->name != nullptr ? error->name : "");
        return 0;
    }
    int descriptor = -1;
    const int read = sd_bus_message_read(reply, "h", &descriptor);
    if (read < 0) {
        call.error = std::strerror(-read);
        return 0;
    }
    // The message owns the descriptor it hands out and closes it with itself: keep a copy.
    call.inhibitor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (call.inhibitor < 0) call.error = std::strerror(errno);
    return 0;
}

}  // namespace

void SdBusSessionHold::hold(const char16_t* reason) {
    if (inhibitor_ >= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + answerWithin_;
    // No system bus here (a container, a machine without one): there is nothing to hold through.
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return;

    // Asked without blocking and waited for here, so that the whole of it (the greeting of a
    // bus that does not answer included) is bounded by the deadline.
    InhibitCall call;
    sd_bus_slot* slot = nullptr;
    const std::string why = printableUtf8(reason != nullptr ? reason : u"");
    int status = sd_bus_call_method_async(bus, &slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "Inhibit", takeInhibitReply, &call, "ssss",
                                          inhibitWhat, inhibitWho, why.c_str(), inhibitMode);
    bool connectionLost = status < 0;
    while (!connectionLost && !call.answered) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        status = sd_bus_process(bus, nullptr);
        if (status > 0) continue;  // more may wait to be processed before the next wait
        if (status < 0) {
            connectionLost = true;
            break;
        }
        status = sd_bus_wait(bus, static_cast<std::uint64_t>(left.count()));
        if (status < 0 && status != -EINTR) connectionLost = true;
    }
    sd_bus_slot_unref(slot);
    // Nothing more to send: closed without waiting for a bus that may not answer.
    sd_bus_close_unref(bus);

    if (call.inhibitor >= 0) {
        inhibitor_ = call.inhibitor;
        return;
    }
    // A bus that turned the connection away is no bus to hold through either.
    if (connectionLost || call.logindAbsent || !onNotHeld) return;
    onNotHeld(call.answered ? call.error
                            : "no answer from logind within " + std::to_string(answerWithin_.count()) + " ms");
}

void SdBusSessionHold::release() {
    if (inhibitor_ < 0) return;
    ::close(inhibitor_);
    inhibitor_ = -1;
}
