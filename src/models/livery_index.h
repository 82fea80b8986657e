#pragma once
// The livery index: every installed AI livery in the forms the livery matcher looks up (by
// airline and type, split into passenger and cargo liveries, and by type alone). The index owns
// every title text; all other holders keep TitleViews into it.
//
// Built once per process on the start-up thread (before the traffic runs) from the liveries of
// LiveriesScanned.xml, and read-only afterwards: the main loop reads it without a lock. It is
// emptied only by gf_clearLiveryTables, on the start-up thread of a restart, while no aircraft
// and no remembered title exists.
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/title_view.h"

namespace zeb {

// airline -> type -> views; index 0 passenger liveries, 1 cargo liveries.
using TypeViews = std::unordered_map<std::string, std::vector<TitleView>, TextHash, TextEqual>;
using AirlineViews = std::unordered_map<std::string, TypeViews, TextHash, TextEqual>;
extern AirlineViews paxAirlineTable;
extern AirlineViews cargoAirlineTable;
// type -> views of every airline ("ZZZ" included), ordered by airline, then title.
extern TypeViews paxModelTable;
extern TypeViews cargoModelTable;
// The installed types of the categories Light, Buzjets and Rotorcraft, ascending.
extern std::vector<std::string> lightLiveryModels;
extern std::vector<std::string> buzjetLiveryModels;
extern std::vector<std::string> rotorcraftLiveryModels;

// The list of installed types of a category (Light, Buzjets, Rotorcraft); null for the others.
std::vector<std::string>* gf_categoryLiveryModels(std::int32_t category);

// The table pair addressed by the cargo flag: 0 passenger, 1 cargo.
inline AirlineViews& gf_airlineTable(bool cargo) {
    return cargo ? cargoAirlineTable : paxAirlineTable;
}
inline TypeViews& gf_modelTable(bool cargo) {
    return cargo ? cargoModelTable : paxModelTable;
}

// Set once the index of this process is built; cleared by gf_clearLiveryTables, which the
// window commands that ask for a new index have the next start-up run (start-up thread only).
extern bool liveriesProcessedFlag;

// Reserves the lists of the index once per process (later calls do nothing).
void gf_reserveLiveryTables();
// Empties every table of the index, regcodeMap and specialLiveries, and clears
// liveriesProcessedFlag so that the next start-up builds the index again. Every TitleView taken
// from them becomes invalid. The similar-type maps, the failed titles and the matching counters
// stay.
void gf_clearLiveryTables();

// The index has a livery of the airline (exact key) and type.
bool gf_airlineHasModel(std::string_view airline, std::string_view type);
// The type has a passenger or cargo livery.
bool gf_modelHasLivery(std::string_view type);
// The first three characters of every airline of the index, in the index's order.
std::vector<std::string> gf_liveryAirlines();

}  // namespace zeb
