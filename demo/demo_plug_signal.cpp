/*
 * Turns SIGUSR1 into a flip of the demo unit's plug: the handler only writes a byte into a socket
 * pair, the notifier on the read end wakes the event loop, and turnPlugOver plugs or unplugs the
 * simulated unit from there.
 */
#include "demo/demo_plug_signal.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "demo/demo_unit.h"

namespace {

// The handler may only write a byte; the event loop reads it and does the work.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

DemoPlugSignal::DemoPlugSignal(SimTransport& transport) : transport_(transport) {
    // If the pair cannot be made, neither notifier nor handler is set up, so SIGUSR1 keeps its
    // default action.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (read(signalPipe[0], &byte, 1) == 1) turnPlugOver();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

DemoPlugSignal::~DemoPlugSignal() {
    // The default action comes back before the pipe closes, so the handler never writes to a
    // closed end.
    signal(SIGUSR1, SIG_DFL);
    delete notifier_;
    for (int& end : signalPipe) {
        if (end >= 0) close(end);
        end = -1;
    }
}

void DemoPlugSignal::turnPlugOver() {
    const SimInterface* unit = transport_.find(demoUnitPath);
    if (unit == nullptr) return;
    if (unit->present) {
        transport_.unplug(demoUnitPath);
    } else {
        transport_.plug(demoUnitPath);
    }
}
