#pragma once
// Programs started by a test and running beside it: the program itself, a private X server.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace dvtn_test {

// One child process, started in the current working directory with the test's environment plus
// the given variables (an empty value removes a variable). Killed and reaped when the object
// goes away unless it has ended before.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program cannot be started. stderrFile, when given, receives its stderr.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& args = {},
               const std::map<std::string, std::string>& environment = {},
               const std::filesystem::path& stderrFile = {});
    // Waits for the end; the exit status 0..255, or -1 when it was killed by a signal.
    int wait();
    // Whether it ended within the timeout; the status then comes from wait().
    bool waitFor(std::chrono::milliseconds timeout);
    // Ends it with SIGTERM and reaps it.
    void terminate();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Polls `done` every 10 ms until it returns true (true) or the timeout passed (false).
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Whether a program is found on PATH.
bool onPath(const std::string& program);

// A private X server (Xvfb, 1280 x 800 x 24) on a display number it picks itself; ended with
// the object.
class PrivateXServer {
  public:
    bool start();
    // ":N"
    const std::string& name() const { return name_; }

  private:
    ChildProcess server_;
    std::string name_;
};

}  // namespace dvtn_test
