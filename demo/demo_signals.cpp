/*
 * Turns SIGUSR1 and SIGUSR2 into demo actions on the event loop: the handler writes the signal's
 * number as one byte into a socket pair, and the notifier's slot reads it back and either flips
 * the unit's plug or turns the other program over.
 */
#include "demo/demo_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "demo/demo_unit.h"

namespace {

// The handler may only write the signal's number; the event loop reads it and does the work.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    // Both numbers fit in a char, so the byte read back equals SIGUSR1 or SIGUSR2.
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

constexpr int handledSignals[] = {SIGUSR1, SIGUSR2};

}  // namespace

DemoSignals::DemoSignals(SimTransport& transport, DemoOtherProgram& otherProgram)
    : transport_(transport), otherProgram_(otherProgram) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (read(signalPipe[0], &byte, 1) != 1) return;
        if (byte == SIGUSR1) turnPlugOver();
        if (byte == SIGUSR2) otherProgram_.turnOver();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : handledSignals) sigaction(number, &action, nullptr);
}

DemoSignals::~DemoSignals() {
    // The handlers go before the pipe closes, so no late signal writes to a closed end.
    for (int number : handledSignals) signal(number, SIG_DFL);
    delete notifier_;
    for (int& end : signalPipe) {
        if (end >= 0) close(end);
        end = -1;
    }
}

void DemoSignals::turnPlugOver() {
    const SimInterface* unit = transport_.find(demoUnitPath);
    if (unit == nullptr) return;
    if (unit->present) {
        // The other program closes its handle while the unit still exists; only then is the unit
        // unplugged.
        otherProgram_.unitPulledOut();
        transport_.unplug(demoUnitPath);
    } else {
        transport_.plug(demoUnitPath);
        // The window hears of the arrival through its event loop, after the other program.
        otherProgram_.unitPluggedIn();
    }
}
