#include "platform/os/stop_signals.h"

#include <csignal>

#include <pthread.h>

namespace zeb::os {

namespace {

sigset_t lf_stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

StopSignals::~StopSignals() {
    stop();
}

void StopSignals::block() {
    // A shell starts background programs with SIGINT ignored; an ignored signal would never
    // reach the watcher.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const sigset_t set = lf_stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StopSignals::start(std::function<void()> onSignal) {
    stop_.store(false);
    // The watcher sleeps until a signal comes; stop() wakes it with one of its own. It starts
    // with the signals blocked whatever the caller did, so that they wait for it.
    const sigset_t set = lf_stopSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    watcher_ = std::thread([this, set, onSignal = std::move(onSignal)] {
        while (!stop_.load()) {
            if (sigwaitinfo(&set, nullptr) > 0 && !stop_.load() && onSignal)
                onSignal();
        }
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void StopSignals::stop() {
    stop_.store(true);
    if (!watcher_.joinable())
        return;
    // Pending for the watcher alone, which takes it and sees the stop.
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
}

}  // namespace zeb::os
