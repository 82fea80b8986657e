#pragma once
// A lookup of the first record of a list by one of its ids (hexid, object id), for the handling
// of a batch of simulator results: a batch can bring an answer for every aircraft, and a scan of
// the list for each would grow with the square of the traffic.
//
// The index is built on first use from the list as it stands and follows the changes the batch
// reports to it: an id set or cleared, a record erased with the last moving into its place.
// A change of the list's storage or size rebuilds it; any other change it is not told of (an id
// written directly) it cannot see, so an index lives for one batch. Id 0 is no id: never indexed,
// never found. Main loop thread only.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zeb {

template <typename Record, typename Key>
class RecordIndex {
  public:
    // key(record) gives the record's id.
    RecordIndex(std::vector<Record>& list, Key key) : list_(list), key_(key) {}

    // The first record with that id, or nullptr.
    Record* find(std::uint32_t id) {
        if (id == 0)
            return nullptr;
        if (!current())
            build();
        const auto it = first_.find(id);
        return it == first_.end() ? nullptr : &list_[it->second];
    }

    // The record's id changes from oldId to its key now (set it before calling).
    void idChanged(const Record& record, std::uint32_t oldId) {
        if (!current()) {
            built_ = false;  // the next find builds from the list
            return;
        }
        const auto index = static_cast<std::size_t>(&record - list_.data());
        if (oldId != 0 && !forget(oldId, index))
            return;
        add(key_(record), index);
    }

    // The record is about to be erased with the last record moving into its place (call before
    // gf_eraseSwappingLast; several indexes of one list are each told).
    void erasing(const Record& record) {
        if (!current()) {
            built_ = false;
            return;
        }
        const auto index = static_cast<std::size_t>(&record - list_.data());
        const std::size_t last = list_.size() - 1;
        if (!forget(key_(record), index) || (index != last && !forget(key_(list_[last]), last)))
            return;
        if (index != last)
            add(key_(list_[last]), index);
        size_ = last;
    }

    // Forgets everything: the next find builds from the list.
    void reset() { built_ = false; }

  private:
    bool current() const { return built_ && data_ == list_.data() && size_ == list_.size(); }

    void build() {
        first_.clear();
        first_.reserve(list_.size());
        duplicates_ = false;
        for (std::size_t i = 0; i < list_.size(); ++i)
            add(key_(list_[i]), i);
        data_ = list_.data();
        size_ = list_.size();
        built_ = true;
    }

    void add(std::uint32_t id, std::size_t index) {
        if (id == 0)
            return;
        const auto [it, inserted] = first_.try_emplace(id, index);
        if (!inserted) {
            duplicates_ = true;
            if (index < it->second)
                it->second = index;
        }
    }

    // Takes the id of the record at index out; false (and the index dropped) when another record
    // may share that id, since which one is first then needs the list.
    bool forget(std::uint32_t id, std::size_t index) {
        if (id == 0)
            return true;
        if (duplicates_) {
            built_ = false;
            return false;
        }
        const auto it = first_.find(id);
        if (it != first_.end() && it->second == index)
            first_.erase(it);
        return true;
    }

    std::vector<Record>& list_;
    Key key_;
    std::unordered_map<std::uint32_t, std::size_t> first_;
    const Record* data_ = nullptr;
    std::size_t size_ = 0;
    bool built_ = false;
    bool duplicates_ = false;
};

}  // namespace zeb
