// my_park_airports.txt as a user edits it: the bytes read as the list (a small airport table),
// then the first entry written back and the list read again. Nothing raises, the list holds only
// known airports once each with trimmed items, and the first entry reads back with its reserved
// stand.
#include "traffic/park_airport_list.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "airportdata/airport_table.h"
#include "base/folders.h"
#include "support/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

bool lf_trimmed(const std::string& item) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return item.empty() || (!blank(item.front()) && !blank(item.back()));
}

void lf_checkList() {
    std::set<std::string> seen;
    for (const zeb::ParkAirport& p : zeb::parkAirports) {
        dvtn_fuzz::check(seen.insert(p.icao).second, "an airport listed twice");
        dvtn_fuzz::check(zeb::gf_findAirport(p.icao).has_value(), "an unknown airport listed");
        dvtn_fuzz::check(lf_trimmed(p.icao) && lf_trimmed(p.reservedStand), "an item not trimmed");
        dvtn_fuzz::check(p.reservedStand.find(',') == std::string::npos, "a reserved stand with a comma");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        zeb::airportTable = {{"EDDF", "FRA", 50.0333, 8.5706, 364},
                             {"EHAM", "AMS", 52.3086, 4.7639, -11},
                             {"LFPG", "CDG", 49.0097, 2.5479, 392},
                             {"EDDM", "MUC", 48.3538, 11.7861, 1487}};
        zeb::airportTableRead = true;
        fs::create_directories(dvtn_fuzz::workFolder() / zeb::myThirdpartyFolder());
        return true;
    }();
    (void)once;
    dvtn_fuzz::InWorkFolder in;
    dvtn_fuzz::writeInput(zeb::myParkAirportsFile(), dvtn_fuzz::asText(data, size));

    zeb::lf_readMyParkAirports();
    zeb::ParkAirport first;
    {
        std::lock_guard lock(zeb::parkAirportsMutex);
        lf_checkList();
        if (zeb::parkAirports.empty())
            return 0;
        first = zeb::parkAirports.front();
        zeb::gf_updateMyParkAirports();
    }
    zeb::lf_readMyParkAirports();
    std::lock_guard lock(zeb::parkAirportsMutex);
    lf_checkList();
    bool found = false;
    for (const zeb::ParkAirport& p : zeb::parkAirports)
        if (p.icao == first.icao) {
            found = true;
            dvtn_fuzz::check(p.reservedStand == first.reservedStand, "the first entry's stand did not read back");
        }
    dvtn_fuzz::check(found, "the first entry did not read back");
    return 0;
}
