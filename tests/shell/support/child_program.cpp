/*
 * Runs a test program as a child process with a chosen environment and an output file, then polls
 * and stops it. start forks and execs; running reaps the child without blocking and keeps its wait
 * status, which waitUntil polls and stop relies on after SIGTERM, falling back to SIGKILL. The
 * methods share pid_, exited_ and status_; once exited_ is set, running never calls waitpid again,
 * since a reaped process can only be waited for once.
 */
#include "support/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

extern char** environ;

bool ChildProgram::start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, const std::string& logPath,
                         int closeInChild) {
    // The pointer arrays are built before fork because allocating in the child is not
    // async-signal-safe; the pointers stay valid because argv and environment outlive the execve.
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // Cleared so that an object started again does not report the previous child's status.
    exited_ = false;
    status_ = 0;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on: the parent may have threads.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before prctl took effect, the death signal would never arrive, so
        // the child leaves at once with 127.
        if (getppid() != parent) _exit(127);
        if (closeInChild >= 0) close(closeInChild);
        // Standard input comes from /dev/null so the child never waits on the test's terminal; the
        // log is truncated on each start.
        const int in = open("/dev/null", O_RDONLY);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || log < 0) _exit(127);
        dup2(in, 0);
        dup2(log, 1);
        dup2(log, 2);
        execve(args[0], args.data(), env.data());
        // Reached only when execve fails; the parent then sees exit code 127.
        _exit(127);
    }
    return true;
}

bool ChildProgram::running() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so this call only polls.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = status;
    }
    return !exited_;
}

bool ChildProgram::waitUntil(Clock::time_point deadline) {
    while (running()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // False when nothing was started: running is false at once and pid_ is still -1.
    return pid_ > 0;
}

void ChildProgram::stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    // Ten seconds for SIGTERM, then SIGKILL and a blocking waitpid so the child is always reaped.
    if (waitUntil(Clock::now() + std::chrono::seconds(10))) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    status_ = status;
}

std::vector<std::string> ChildProgram::currentEnvironment() {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) result.emplace_back(*e);
    return result;
}

std::vector<std::string> ChildProgram::environmentWith(
    const std::map<std::string, std::string>& variables) {
    std::vector<std::string> environment = currentEnvironment();
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& entry) {
                                         // The name is the text before the first '='; for example
                                         // "HOME=/x" is removed when HOME is among the variables,
                                         // and re-added with the new value below.
                                         return variables.count(entry.substr(0, entry.find('=')));
                                     }),
                      environment.end());
    for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
    return environment;
}
