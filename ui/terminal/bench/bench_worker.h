// One unit's update in a process of its own: miralo60-flash itself with --worker for that one
// node, its events read as JSON lines from its standard output and its human text kept from its
// error stream. A crash of the worker stays with its unit; the supervisor learns of it from
// the worker's end.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// How a worker ended.
struct WorkerEnd {
    bool exited = false;  // false: ended by a signal
    int status = 0;       // the exit status, or the signal's number
};

class BenchWorker {
public:
    // Starts `program` with `arguments`; null, with the reason, when it cannot be started.
    static std::unique_ptr<BenchWorker> start(const std::string& program, const std::vector<std::string>& arguments,
                                              std::string& whyNot);
    ~BenchWorker();
    BenchWorker(const BenchWorker&) = delete;
    BenchWorker& operator=(const BenchWorker&) = delete;

    // The descriptors to poll; -1 once the stream has ended.
    int eventsDescriptor() const { return out_; }
    int textDescriptor() const { return err_; }
    // Takes what is there to read without blocking: the whole lines of events, and the text.
    void readEvents(std::vector<std::string>& lines);
    void readText();
    // The worker's human text so far, and that part of it not yet taken.
    std::string takeText();

    // Both streams have ended: the worker is ending or has ended.
    bool streamsEnded() const { return out_ < 0 && err_ < 0; }
    // Waits for the worker's end (it has closed its streams, so it is ending).
    WorkerEnd wait();
    void signal(int signalNumber);
    pid_t pid() const { return pid_; }

private:
    BenchWorker(pid_t pid, int out, int err) : pid_(pid), out_(out), err_(err) {}
    // Reads what is there; false at the stream's end or on an error.
    static bool readAvailable(int& fd, std::string& into);

    pid_t pid_;
    int out_;
    int err_;
    std::string events_;  // the start of a line still to come
    std::string text_;
    bool reaped_ = false;
    WorkerEnd end_;
};
