#pragma once
// The threads the program starts and lets run on their own (the start-up thread, the exit
// sequence, the datagram readers, the simulator link): each registers its name while its body
// runs, so that the end of the process can wait until every one of them has ended and name
// those that did not.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zeb {

// Marks the calling thread as running under name for the lifetime of the object.
class ThreadMark {
  public:
    explicit ThreadMark(std::string name);
    ~ThreadMark();
    ThreadMark(const ThreadMark&) = delete;
    ThreadMark& operator=(const ThreadMark&) = delete;

  private:
    std::string name_;
};

// Starts body on a new detached thread registered under name; the registration is made before
// the call returns, so a wait that follows at once sees the thread. A thread that cannot be
// started raises std::system_error and leaves no registration behind.
void gf_startDetachedThread(const std::string& name, std::function<void()> body);

// The names of the registered threads that are running now (one entry per thread).
std::vector<std::string> gf_runningThreads();

// Waits until no registered thread runs, except `except` threads of the caller's own name
// (the caller may itself be one); returns the names still running when timeout passed.
std::vector<std::string> gf_waitForThreads(std::chrono::milliseconds timeout, const std::string& except = "");

}  // namespace zeb

namespace zeb {

// Waits until no registered thread of that name runs; false when one still runs after timeout.
bool gf_waitForThreadEnd(const std::string& name, std::chrono::milliseconds timeout);

}  // namespace zeb
