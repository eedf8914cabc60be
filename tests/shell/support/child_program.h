#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// A child process that the kernel kills when this process ends, however it ends (a hung test's
// timeout included); stopped and reaped when destroyed.
class ChildProgram {
public:
    using Clock = std::chrono::steady_clock;

    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() { stop(); }

    // argv[0] is the program's path; the environment is "NAME=value" entries. Standard output
    // and error go to logPath; closeInChild is closed in the child.
    bool start(const std::vector<std::string>& argv,
               const std::vector<std::string>& environment = currentEnvironment(),
               const std::string& logPath = "/dev/null", int closeInChild = -1);
    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the end until the deadline; false when the process was still running then.
    bool waitUntil(Clock::time_point deadline);
    // Asks the process to end, and kills it when it has not ended within a few seconds.
    void stop();

    bool exitedNormally() const { return exited_ && WIFEXITED(status_); }
    int exitCode() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    int signalNumber() const { return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

    // This process's environment, and the same with some variables replaced or added.
    static std::vector<std::string> currentEnvironment();
    static std::vector<std::string> environmentWith(
        const std::map<std::string, std::string>& variables);

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};
