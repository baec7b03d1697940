/*
 * Reads one answer line byte by byte under poll. The interruption wake descriptor is polled too,
 * so a signal ends the wait.
 */
#include "ui/terminal/answer_line.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "ui/terminal/interruption.h"

AnswerRead readAnswerLine(int input, std::string& line) {
    line.clear();
    for (;;) {
        if (interruptionNoted()) return AnswerRead::interrupted;
        pollfd waiting[2] = {{input, POLLIN, 0}, {interruptionWakeDescriptor(), POLLIN, 0}};
        // With no wake descriptor (a negative one), only the input is polled. A timeout of -1
        // waits without limit.
        const int ready = poll(waiting, waiting[1].fd >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return AnswerRead::endOfInput;
        }
        if (interruptionNoted()) return AnswerRead::interrupted;
        // Woken only by the wake descriptor without a noted interruption: the loop polls again.
        if (waiting[0].revents == 0) continue;
        char byte = 0;
        const ssize_t got = read(input, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // At end of input or on a read error, a partial line without its line break still counts
        // as an answer: "yes" followed by end of input gives the line "yes". An empty line gives
        // endOfInput.
        if (got <= 0) return line.empty() ? AnswerRead::endOfInput : AnswerRead::line;
        if (byte == '\n') return AnswerRead::line;
        line.push_back(byte);
    }
}
