#pragma once
// A stable sort of large records by a key computed once per record: the keys and places are
// sorted, then every record is moved to its place. The order is the one std::stable_sort gives
// with the same comparison of the keys.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace zeb {

template <typename T, typename KeyOf, typename Compare = std::less<>>
void lf_stableSortByKey(std::vector<T>& items, KeyOf keyOf, Compare before = {}) {
    using Key = decltype(keyOf(items.front()));
    std::vector<std::pair<Key, std::size_t>> order;
    order.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order.emplace_back(keyOf(items[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : order)
        sorted.push_back(std::move(items[entry.second]));
    std::move(sorted.begin(), sorted.end(), items.begin());
}

}  // namespace zeb
