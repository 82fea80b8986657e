#pragma once
// Long-lived threads that run the tasks a scan hands over, oldest first: a scan starts one task
// per file, and a thread of its own for each would cost more than many of the tasks. The caller
// keeps the number of tasks in flight within the worker slots (base/worker_slots.h); the
// threads only run them. Without any thread (none could be started) a task runs on the
// caller's thread. The destructor runs the tasks still queued, then joins the threads.
//
// The add-on airport scan runs its tasks here. The livery search keeps threads of its own
// (SearchThreads in models/scan_workers.cpp), and the two stay apart on purpose:
// - Its tasks are the smallest any scan hands over: one aircraft.cfg of a few kilobytes, one
//   every few microseconds from the walking thread, 10,000 and more in a large library. Here
//   each hand-over takes the mutex and now and then wakes a sleeping thread; there the walk
//   publishes a file with one atomic store into a ring and never locks, never wakes anybody.
// - It needs nothing this queue offers: no futures (each file's result waits in its own slot,
//   taken in walk order), no tasks of other kinds, and its threads live for one folder only,
//   ending when the walk is over and every file is taken.
// - The scenery files of the add-on scan are fewer and each costs far more than its hand-over,
//   so the sleeping threads of this queue cost that scan nothing, and its tasks carry results
//   and exceptions in their futures.
// One pool for both would put this queue's lock on every aircraft.cfg: when the ring was written,
// measured back to back on bench/livery_scan.cpp, the search took 1.17-1.34 times the plain read
// with its ring and 1.47-1.51 times with this queue (docs/architecture.md, "Threads").
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/log.h"

namespace zeb {

// Task: a movable callable without arguments (a std::packaged_task, whose future carries the
// task's result or exception).
template <typename Task>
class TaskThreads {
  public:
    // who names the scan in the log line when fewer threads start than asked for.
    TaskThreads(int count, const std::string& who) {
        try {
            for (int i = 0; i < count; ++i)
                threads_.emplace_back([this] { runTasks(); });
        } catch (const std::system_error& e) {
            gf_logHighlighted(fmt::format("{}: only {} task threads started: {}", who, threads_.size(), e.what()));
        }
    }
    ~TaskThreads() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            stopped_.store(true, std::memory_order_release);
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;

    void run(Task task) {
        if (threads_.empty()) {
            task();
            return;
        }
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            queued_.store(tasks_.size(), std::memory_order_release);
            // A thread that watches the queue takes the task without a wake-up: a sleeping thread
            // is woken only when the tasks outnumber the watching threads.
            wake = sleeping_ > 0 && tasks_.size() > static_cast<std::size_t>(watching_.load(std::memory_order_acquire));
        }
        if (wake)
            wake_.notify_one();
    }

    std::size_t threadCount() const { return threads_.size(); }

  private:
    // A thread out of work watches the queue before it sleeps: a scan hands over a task every few
    // microseconds, and waking a sleeping thread costs both sides a trip through the scheduler.
    // The last thread that watches keeps watching longer, so the thread that hands tasks over
    // seldom has to wake one. A thread that stops watching always looks at the queue under the
    // mutex before it sleeps, so a task handed over without a wake-up is never left behind.
    void awaitTask() {
        watching_.fetch_add(1, std::memory_order_acq_rel);
        const auto start = std::chrono::steady_clock::now();
        while (queued_.load(std::memory_order_acquire) == 0 && !stopped_.load(std::memory_order_acquire)) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited > std::chrono::microseconds(50) &&
                (watching_.load(std::memory_order_acquire) > 1 || waited > std::chrono::milliseconds(2)))
                break;
            std::this_thread::yield();
        }
        watching_.fetch_sub(1, std::memory_order_acq_rel);
    }

    void runTasks() {
        for (;;) {
            awaitTask();
            Task task;
            bool callWatcher = false;
            {
                std::unique_lock lock(mutex_);
                ++sleeping_;
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty() || watcherCalled_; });
                --sleeping_;
                if (tasks_.empty()) {
                    if (stopping_)
                        return;
                    watcherCalled_ = false;  // this thread takes over the watch
                    continue;
                }
                task = std::move(tasks_.front());
                tasks_.pop_front();
                queued_.store(tasks_.size(), std::memory_order_release);
                // Nobody watches the queue now: a sleeping thread takes over the watch, woken by this
                // thread rather than by the one that hands the tasks over.
                callWatcher = !watcherCalled_ && sleeping_ > 0 && watching_.load(std::memory_order_acquire) == 0;
                if (callWatcher)
                    watcherCalled_ = true;
            }
            if (callWatcher)
                wake_.notify_one();
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;              // guarded by mutex_
    bool stopping_ = false;               // guarded by mutex_
    bool watcherCalled_ = false;          // a sleeping thread is asked to watch; guarded by mutex_
    int sleeping_ = 0;                    // threads waiting on wake_; guarded by mutex_
    std::atomic<std::size_t> queued_{0};  // tasks_.size(), for the threads' watch
    std::atomic<bool> stopped_{false};    // stopping_, for the threads' watch
    std::atomic<int> watching_{0};        // threads watching the queue in awaitTask
    std::vector<std::thread> threads_;
};

}  // namespace zeb
