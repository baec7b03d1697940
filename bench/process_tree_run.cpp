/*
 * Starts a program with fork and execve, with stdin from /dev/null and stdout and stderr in
 * anonymous memory files. It waits for the program, then reaps every leftover process of its
 * group, which reaches this process as subreaper. The tree's CPU time is the growth of
 * RUSAGE_CHILDREN across the run. argv and envp are built before the fork, so the child only calls
 * descriptor functions and execve.
 */
#include "bench/process_tree_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

extern char** environ;

namespace {

// tv_usec is in microseconds, so it is divided by 1e6.
double secondsOf(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// RUSAGE_CHILDREN counts only children that have been waited for, so it is read again only after
// the whole tree is reaped.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// This process's environment with `extra` in place of its variables of the same names; made
// before the fork, since the child of a process with threads may only call what is safe in a
// signal handler.
std::vector<std::string> programEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string own(*entry);
        // The name keeps its '=', so an extra "PATH=..." replaces PATH but not PATHX.
        const std::string name = own.substr(0, own.find('=') + 1);
        const bool replaced = std::any_of(extra.begin(), extra.end(),
                                          [&](const std::string& added) { return added.rfind(name, 0) == 0; });
        if (!replaced) entries.push_back(own);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The pointers stay valid only while `texts` lives and is not changed. The list ends with the null
// pointer that execve expects.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string readAll(int fd) {
    std::string text;
    // The child's writes moved the shared file offset to the end, so the file is rewound before
    // reading. The result is empty if the rewind fails.
    if (lseek(fd, 0, SEEK_SET) != 0) return text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

}  // namespace

ProcessTreeEnd runProcessTree(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment) {
    ProcessTreeEnd end;
    std::vector<std::string> argumentTexts = {program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<std::string> environmentTexts = programEnvironment(environment);
    std::vector<char*> envp = pointersTo(environmentTexts);
    // Close-on-exec keeps these descriptors from the program, but dup2 clears that flag on its
    // copies, so the program still gets them as 0, 1 and 2.
    const int out = memfd_create("program-out", MFD_CLOEXEC);
    const int err = memfd_create("program-err", MFD_CLOEXEC);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || err < 0 || nothing < 0) return end;

    // Workers the program leaves behind come to this process, so that their time counts too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const double cpuBefore = childrenCpuSeconds();
    end.startedAt = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, so that processes of the tree left behind can be told from others.
        setpgid(0, 0);
        dup2(nothing, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed; the run then ends with status 127.
        _exit(127);
    }
    if (pid > 0) {
        end.started = true;
        int status = 0;
        pid_t reaped = 0;
        // Retries only when a signal interrupted the wait.
        while ((reaped = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        end.exitedAt = std::chrono::steady_clock::now();
        end.wallSeconds = std::chrono::duration<double>(end.exitedAt - end.startedAt).count();
        // status stays -1 when the program was ended by a signal.
        if (reaped == pid && WIFEXITED(status)) end.status = WEXITSTATUS(status);
        // waitpid with -pid waits for any child in the program's process group, including
        // reparented leftovers. The loop ends when none remain, counting each one reaped.
        while ((reaped = waitpid(-pid, nullptr, 0)) > 0 || (reaped < 0 && errno == EINTR)) {
            if (reaped > 0) ++end.outlived;
        }
        end.cpuSeconds = childrenCpuSeconds() - cpuBefore;
    }
    end.out = readAll(out);
    end.err = readAll(err);
    for (int fd : {out, err, nothing}) close(fd);
    return end;
}
