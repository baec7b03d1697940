// miralo60-flash started as a user starts it: on a pseudo-terminal (a y/N question can be
// answered, the bar is drawn on one line), or with its input empty and its output into pipes.
// The waits here only keep a broken run from hanging the test; they time nothing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct ProgramEnd {
    int status = -1;  // exit status, or -1 when it did not exit by itself
    std::string out;  // on a terminal: everything the terminal received
    std::string err;
};

class ProgramRun {
public:
    enum class Mode { terminal, pipes };
    // `environment`: "NAME=value" entries the program gets on top of the test's own environment,
    // each in place of the test's variable of that name.
    ProgramRun(Mode mode, const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads what the program writes until `text` has appeared; false if it ended first.
    bool readUntil(const std::string& text);
    // Reads what the program writes until `condition` holds, looking at least every 20 ms.
    bool readWhile(const std::function<bool()>& notYet);
    // Keys typed on the terminal.
    void type(const std::string& keys);
    void signal(int signalNumber);
    // Reads to the end, then collects the exit status.
    ProgramEnd finish();

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int terminal_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::chrono::steady_clock::time_point giveUpAt_;
};
