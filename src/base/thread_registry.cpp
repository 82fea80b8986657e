/*
 * Keeps a process-wide list of thread names so that callers can wait for threads to end. A
 * ThreadMark or a detached start adds a name. Removing it wakes the waiters, which check the list
 * again under the same mutex.
 */
#include "base/thread_registry.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zeb {

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;
};

// Never destroyed: detached threads may end after static destruction began.
Registry& lf_registry() {
    static Registry* registry = new Registry;
    return *registry;
}

void lf_add(const std::string& name) {
    Registry& r = lf_registry();
    std::lock_guard lock(r.mutex);
    r.names.push_back(name);
}

void lf_remove(const std::string& name) {
    Registry& r = lf_registry();
    {
        std::lock_guard lock(r.mutex);
        // Names may repeat: of two equal entries one goes, and the other stays until its own
        // thread ends.
        auto it = std::find(r.names.begin(), r.names.end(), name);
        if (it != r.names.end())
            r.names.erase(it);
    }
    r.changed.notify_all();
}

// A registration already made, handed over to the thread that ends it.
struct Adopted {
    std::string name;
    ~Adopted() { lf_remove(name); }
};

}  // namespace

ThreadMark::ThreadMark(std::string name) : name_(std::move(name)) {
    lf_add(name_);
}

ThreadMark::~ThreadMark() {
    lf_remove(name_);
}

void gf_startDetachedThread(const std::string& name, std::function<void()> body) {
    // Added before the thread exists, so a wait begun right after this call already sees it.
    lf_add(name);
    try {
        std::thread([name, body = std::move(body)] {
            Adopted mark{name};
            body();
        }).detach();
    } catch (...) {
        // No thread started, so no Adopted will remove the name; left in, it would hold up waiters
        // until their timeout.
        lf_remove(name);
        throw;
    }
}

std::vector<std::string> gf_runningThreads() {
    Registry& r = lf_registry();
    std::lock_guard lock(r.mutex);
    return r.names;
}

std::vector<std::string> gf_waitForThreads(std::chrono::milliseconds timeout, const std::string& except) {
    Registry& r = lf_registry();
    std::unique_lock lock(r.mutex);
    auto others = [&] {
        std::vector<std::string> left;
        for (const auto& n : r.names)
            if (except.empty() || n != except)
                left.push_back(n);
        return left;
    };
    // Returns at once when no others are left; the mutex is released while waiting, so threads can
    // deregister.
    r.changed.wait_for(lock, timeout, [&] { return others().empty(); });
    return others();
}

}  // namespace zeb

namespace zeb {

bool gf_waitForThreadEnd(const std::string& name, std::chrono::milliseconds timeout) {
    Registry& r = lf_registry();
    std::unique_lock lock(r.mutex);
    // A name that is not registered counts as ended; false means the timeout passed first.
    return r.changed.wait_for(lock, timeout,
                              [&] { return std::find(r.names.begin(), r.names.end(), name) == r.names.end(); });
}

}  // namespace zeb
