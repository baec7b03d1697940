/*
 * Turns SIGINT, SIGTERM and SIGHUP into a noted signal number plus a byte written into a
 * non-blocking self-pipe, so that code polling the wake descriptor wakes up and can then ask which
 * signal came. catchInterruptions must run first: until then the descriptor is -1 and nothing is
 * caught. clearInterruption empties the pipe and forgets the note, and releaseInterruptions puts
 * back the saved handlers and closes the pipe.
 */
#include "ui/terminal/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int caughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t noted = 0;
int wakePipe[2] = {-1, -1};
struct sigaction previous[3];
struct sigaction previousPipe;
bool installed = false;

void onSignal(int signalNumber) {
    const int savedErrno = errno;
    // Only the first signal is kept until a clear, but each later one still writes a byte.
    if (noted == 0) noted = signalNumber;
    const char byte = 1;
    // The pipe does not block: a full pipe already wakes its reader.
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    // The write may change errno, so it is put back for the code the signal interrupted.
    errno = savedErrno;
}

}  // namespace

void catchInterruptions() {
    if (installed) return;
    // If the pipe cannot be made, the handler's write fails and only the noted number tells of the
    // signal.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : caughtSignals) sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = SA_RESTART;
    // previous[i] keeps the old action of caughtSignals[i], so that release can restore them
    // pairwise.
    for (int i = 0; i < 3; ++i) sigaction(caughtSignals[i], &action, &previous[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
    installed = true;
}

void releaseInterruptions() {
    if (!installed) return;
    for (int i = 0; i < 3; ++i) sigaction(caughtSignals[i], &previous[i], nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    noted = 0;
    installed = false;
}

int interruptionSignal() { return noted; }

bool interruptionNoted() { return noted != 0; }

void clearInterruption() {
    char drain[64];
    // The read end does not block, so the loop ends once the pipe is empty rather than waiting.
    while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
    }
    noted = 0;
}

int interruptionWakeDescriptor() { return wakePipe[0]; }
