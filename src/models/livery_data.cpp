#include "models/liveries_internal.h"

namespace zeb {

std::unordered_set<std::string> seenTitles;
std::mutex seenTitlesMutex;
std::vector<LiveryData> scannedLiveries;

LiveryData gf_makeLiveryData(std::int32_t folderIndex, std::string airline, std::string type, int passenger,
                             std::string title, std::string atcId) {
    // The node is made outside the lock (allocation and copy); only the lookup holds it.
    thread_local std::unordered_set<std::string> nodeMaker;
    auto node = nodeMaker.extract(nodeMaker.insert(title).first);
    bool isNew = false;
    {
        std::lock_guard lock(seenTitlesMutex);
        isNew = seenTitles.insert(std::move(node)).inserted;
    }
    if (!isNew)
        return {};
    return {std::move(airline), std::move(type), std::move(title), std::move(atcId), folderIndex, passenger == 0};
}

}  // namespace zeb
