// The id index of the simulator results' batch against a plain scan for the first record, over
// random changes of the kinds a batch makes: ids set and cleared, records erased with the last
// moving into their place, duplicate ids, and the list growing behind the index's back.
#include "traffic/record_index.h"

#include <random>

#include <gtest/gtest.h>

#include "traffic/aircraft_records.h"

namespace {

using namespace zeb;

struct Rec {
    std::uint32_t id = 0;
};

std::uint32_t lf_idOf(const Rec& r) {
    return r.id;
}

const Rec* lf_firstWith(const std::vector<Rec>& list, std::uint32_t id) {
    for (const Rec& r : list)
        if (id != 0 && r.id == id)
            return &r;
    return nullptr;
}

TEST(RecordIndexTest, FindsTheFirstRecordWithAnIdThroughEveryChange) {
    // Few ids make duplicates (and id 0) common; many ids keep them rare.
    for (const std::uint32_t ids : {6u, 400u}) {
        SCOPED_TRACE(ids);
        std::mt19937 rng(ids);
        std::vector<Rec> list;
        list.reserve(64);
        RecordIndex<Rec, std::uint32_t (*)(const Rec&)> index(list, &lf_idOf);
        for (int step = 0; step < 20000; ++step) {
            const auto pick = [&] { return static_cast<std::size_t>(rng() % list.size()); };
            const int what = static_cast<int>(rng() % 10);
            if (list.size() < 3 || what == 0) {
                list.push_back({static_cast<std::uint32_t>(rng() % ids)});  // behind the index's back
            } else if (what <= 3) {
                Rec& r = list[pick()];
                const std::uint32_t old = r.id;
                r.id = static_cast<std::uint32_t>(rng() % ids);
                index.idChanged(r, old);
            } else if (what <= 5 || list.size() > 60) {
                Rec* r = &list[pick()];
                index.erasing(*r);
                gf_eraseSwappingLast(list, r);
            } else if (what == 6) {
                index.reset();
            }
            const auto id = static_cast<std::uint32_t>(rng() % ids);
            ASSERT_EQ(index.find(id), lf_firstWith(list, id)) << "step " << step << ", id " << id;
        }
    }
}

}  // namespace
