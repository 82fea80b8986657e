#include <functional>
#include <memory>

#include "models/liveries_internal.h"

namespace zeb {

TitleClaims seenTitles;
std::vector<LiveryData> scannedLiveries;

TitleClaims::Shard& TitleClaims::shardOf(std::string_view title) const {
    // The high bits pick the shard; the set of the shard uses the low bits for its buckets.
    return shards_[(std::hash<std::string_view>{}(title) >> 58) % shardCount];
}

bool TitleClaims::claim(std::string_view title) {
    Shard& shard = shardOf(title);
    std::lock_guard lock(shard.mutex);
    if (shard.titles.contains(title))
        return false;
    char* text = static_cast<char*>(shard.texts.allocate(title.size() + 1, 1));
    title.copy(text, title.size());
    shard.titles.insert(std::string_view(text, title.size()));
    return true;
}

bool TitleClaims::contains(std::string_view title) const {
    const Shard& shard = shardOf(title);
    std::lock_guard lock(shard.mutex);
    return shard.titles.contains(title);
}

std::size_t TitleClaims::size() const {
    std::size_t n = 0;
    for (const Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        n += shard.titles.size();
    }
    return n;
}

void TitleClaims::clear() {
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        // The set and its nodes live in the shard's blocks: the set is made anew on the fresh blocks.
        std::destroy_at(&shard.titles);
        shard.texts.release();
        std::construct_at(&shard.titles, &shard.texts);
    }
}

LiveryData gf_makeLiveryData(std::int32_t folderIndex, std::string airline, std::string type, int passenger,
                             std::string title, std::string atcId) {
    if (!seenTitles.claim(title))
        return {};
    return {std::move(airline), std::move(type), std::move(title), std::move(atcId), folderIndex, passenger == 0};
}

}  // namespace zeb
