#include "models/liveries_internal.h"

namespace zeb {

std::set<std::string> seenTitles;
std::mutex seenTitlesMutex;
std::vector<LiveryData> scannedLiveries;

LiveryData gf_makeLiveryData(std::int32_t folderIndex, std::string airline, std::string type, int passenger,
                             std::string title, std::string atcId) {
    bool isNew = false;
    {
        std::lock_guard lock(seenTitlesMutex);
        isNew = seenTitles.insert(title).second;
    }
    if (!isNew)
        return {};
    return {std::move(airline), std::move(type), std::move(title), std::move(atcId), folderIndex, passenger == 0};
}

}  // namespace zeb
