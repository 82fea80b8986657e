#pragma once
// The signals that ask the program to stop (SIGINT from Ctrl+C, SIGTERM): they count as the
// window's close button. Blocked in every thread of the process, and taken by one watcher thread
// that sleeps until one comes and calls a handler for each.
#include <atomic>
#include <functional>
#include <thread>

namespace zeb::os {

class StopSignals {
  public:
    StopSignals() = default;
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Blocks SIGINT and SIGTERM in the calling thread (threads started later inherit it); call
    // before any other thread starts.
    static void block();
    // Starts the watcher: onSignal runs on it for every signal that arrives.
    void start(std::function<void()> onSignal);
    // Ends the watcher at once; a stop signal that arrives meanwhile is not handled.
    void stop();

  private:
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

}  // namespace zeb::os
