#include "platform/os/stop_signals.h"

#include <csignal>
#include <ctime>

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
    watcher_ = std::thread([this, onSignal = std::move(onSignal)] {
        const sigset_t set = lf_stopSet();
        const timespec slice{0, 100'000'000};
        while (!stop_.load()) {
            if (sigtimedwait(&set, nullptr, &slice) > 0 && onSignal)
                onSignal();
        }
    });
}

void StopSignals::stop() {
    stop_.store(true);
    if (watcher_.joinable())
        watcher_.join();
}

}  // namespace zeb::os
