#pragma once
// The buffered track of a live aircraft: its reports in a deque, and beside them a copy of what
// every tick asks of the front report (is there one, its due tick, is it stopped, how long the
// lead time of a buffered aircraft is). The tick finds its records cold; with the copy, an
// aircraft between two reports never loads the deque's node.
//
// Every operation that may change the queue or hands out a way to change it (the non-const
// accessors and iterators) marks the copy stale; frontMark() reads the front again only then.
// A reference or iterator taken from a non-const call may change the reports only until the
// next frontMark(): the tick's loop calls it where no such reference is held.
// Belongs to the main loop thread, as its LiveAc does.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>

#include "feed/traffic_record.h"

namespace zeb {

// What the tick tests of the front report.
struct FrontMark {
    std::int32_t dueTick = 0;
    bool present = false;  // the track holds a report
    bool stopped = false;
    bool shortLead = false;  // airborne or standing: a buffered aircraft's lead time is 100 ticks, else 300
};

class ReportTrack {
  public:
    using Queue = std::deque<PosReport>;
    using value_type = PosReport;
    using size_type = Queue::size_type;
    using iterator = Queue::iterator;
    using const_iterator = Queue::const_iterator;

    ReportTrack() = default;
    ReportTrack(std::initializer_list<PosReport> reports) : queue_(reports) {}

    // The front's copy, read again after a change.
    FrontMark frontMark() {
        if (stale_) {
            present_ = !queue_.empty();
            if (present_) {
                const PosReport& f = queue_.front();
                dueTick_ = f.dueTick;
                stopped_ = f.stopped;
                shortLead_ = f.airborne || f.groundSpeed == 0;
            }
            stale_ = false;
        }
        return {dueTick_, present_, stopped_, shortLead_};
    }
    // True when frontMark() would read the front report again.
    bool markStale() const { return stale_; }

    bool empty() const { return queue_.empty(); }
    size_type size() const { return queue_.size(); }
    const PosReport& front() const { return queue_.front(); }
    const PosReport& back() const { return queue_.back(); }
    const PosReport& at(size_type i) const { return queue_.at(i); }
    const PosReport& operator[](size_type i) const { return queue_[i]; }
    const_iterator begin() const { return queue_.begin(); }
    const_iterator end() const { return queue_.end(); }

    PosReport& front() { return changing().front(); }
    PosReport& back() { return changing().back(); }
    PosReport& at(size_type i) { return changing().at(i); }
    PosReport& operator[](size_type i) { return changing()[i]; }
    iterator begin() { return changing().begin(); }
    iterator end() { return changing().end(); }

    // A report appended to a track that already has a front leaves the front as it is.
    void push_back(const PosReport& report) {
        stale_ = stale_ || queue_.empty();
        queue_.push_back(report);
    }
    void push_front(const PosReport& report) { changing().push_front(report); }
    void pop_front() { changing().pop_front(); }
    void pop_back() { changing().pop_back(); }
    iterator erase(const_iterator at) { return changing().erase(at); }
    iterator erase(const_iterator first, const_iterator last) { return changing().erase(first, last); }
    iterator insert(const_iterator at, const PosReport& report) { return changing().insert(at, report); }
    void resize(size_type n) { changing().resize(n); }

  private:
    Queue& changing() {
        stale_ = true;
        return queue_;
    }

    // The copy first, 8 bytes: placed at the end of one of the record's tick lines, it leaves
    // the queue's own pointers to the lines after it.
    std::int32_t dueTick_ = 0;
    bool present_ = false;
    bool stopped_ = false;
    bool shortLead_ = false;
    bool stale_ = true;
    Queue queue_;
};

}  // namespace zeb
