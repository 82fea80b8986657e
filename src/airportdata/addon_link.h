#pragma once
// The link step of the add-on airport scan and the park files it generates. An add-on airport
// whose package the archive covers (the data package "parvolan", or a third party publisher's
// list) gets a link file in airports/my_parvolan or airports/my_thirdparty naming the archived
// file; otherwise, or when its scenery has more stands than the archived file, a park file is
// generated there from the scenery's stands.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "airportdata/apf_data.h"

namespace zeb {

// Set when an airport is linked or a park file is written; the simulator switch clears it.
extern std::atomic<bool> airportsLinkedFlag;

// Fills the data's bglPath, publisher, manufacturer, creator and title and links the airport
// when the archive covers it; archivedCount is the archived stand count a third party list
// gives (0 otherwise). True when linked (the link file written).
bool lf_linkAddonAirport(ApfData& apfData, int& archivedCount, const std::filesystem::path& bglPath);
std::optional<std::string> lf_findParvolanArchive(const std::string& icao);
bool lf_linkParvolanAirport(const std::string& icao);
std::optional<std::string> lf_findThirdPartyArchive(const std::string& publisher, const std::string& icao,
                                                    int& archivedCount);
bool lf_linkThirdPartyAirport(const std::string& publisher, const std::string& icao, int& archivedCount);
// Writes <ICAO>.xml of a scanned airport (nothing when it has no stands), its stands sorted by
// id. Raises the file system's error when the folder cannot be created.
void lf_generateAirportFile(ApfData& apfData, int helipadCount);

// The places 0..count-1 of a list in the order of a generated file: by id (idAt(place)), as the
// bytes compare. The first eight bytes of each id make one number that orders as they do; only
// ids that agree in them are compared whole.
template <typename IdAt>
std::vector<std::size_t> lf_orderById(std::size_t count, IdAt idAt) {
    std::vector<std::pair<std::uint64_t, std::size_t>> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& id = idAt(i);
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b)
            head = (head << 8) | (b < id.size() ? static_cast<unsigned char>(id[b]) : 0u);
        keys[i] = {head, i};
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0, j = 0; i < count; i = j) {
        for (j = i + 1; j < count && keys[j].first == keys[i].first; ++j) {
        }
        if (j - i > 1)
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(j),
                      [&](const auto& a, const auto& b) { return idAt(a.second) < idAt(b.second); });
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = keys[i].second;
    return order;
}

}  // namespace zeb
