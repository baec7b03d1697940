// SIGINT, SIGTERM and SIGHUP while the terminal program runs. The handler only notes the
// signal and wakes whoever waits on the wake descriptor; the program decides at its own
// waiting points what a noted signal means: before the first command of an update it cancels,
// while commands are being sent it is told about and the update goes on to its end.
#pragma once

// Installs the handlers (system calls restart after them) and ignores SIGPIPE, so that a
// closed pipe on the output cannot end an update either.
void catchInterruptions();
// Puts back what was there before catchInterruptions.
void releaseInterruptions();

// The first signal noted since the last clear, or 0.
int interruptionSignal();
bool interruptionNoted();
// Forgets the noted signal and empties the wake descriptor.
void clearInterruption();
// Readable while a signal is noted; -1 before catchInterruptions.
int interruptionWakeDescriptor();
