#include "models/livery_index.h"

#include <algorithm>
#include <tuple>

#include "models/liveries_internal.h"
#include "models/model_database.h"
#include "models/regcodes.h"

namespace zeb {

std::unordered_map<std::string, TypeEntries, TextHash, TextEqual> airlineIndex;
AirlineViews paxAirlineTable;
AirlineViews cargoAirlineTable;
TypeViews paxModelTable;
TypeViews cargoModelTable;
std::vector<std::string> lightLiveryModels;
std::vector<std::string> buzjetLiveryModels;
std::vector<std::string> rotorcraftLiveryModels;
bool liveriesProcessedFlag = false;

namespace {

// Room for one airline-and-type group while the airline index is built, and for the views of
// one type while the model tables are built.
constexpr std::size_t lf_groupReserve = 4048;
constexpr std::size_t lf_modelReserve = 15000;

// The installed titles by text, in the order of the index's walk (the first title met wins);
// made with the airline index, so lf_findInstalledTitle is one lookup.
std::unordered_map<TitleView, TitleView> installedTitles;

// Moves the group into the map under the type as a list of exactly its size, unless the type
// is a key already; the group is emptied and keeps its room.
void lf_storeGroup(TypeEntries& types, const std::string& type, std::vector<LiveryEntry>& group) {
    if (group.empty())
        return;
    if (!types.contains(type))
        types.emplace(type, std::vector<LiveryEntry>(std::make_move_iterator(group.begin()),
                                                     std::make_move_iterator(group.end())));
    group.clear();
}

void lf_storeTypes(const std::string& airline, TypeEntries& types) {
    if (types.empty())
        return;
    if (!airlineIndex.contains(airline))
        airlineIndex.emplace(airline, std::move(types));
    types = TypeEntries();
}

// A list of views with no spare room.
void lf_storeViews(TypeViews& table, const std::string& type, std::vector<TitleView>& views) {
    if (views.empty())
        return;
    table.emplace(type, std::vector<TitleView>(views.begin(), views.end()));
    views.clear();
}

}  // namespace

std::vector<std::string>* gf_categoryLiveryModels(std::int32_t category) {
    switch (category) {
        case catLight:
            return &lightLiveryModels;
        case catBuzjets:
            return &buzjetLiveryModels;
        case catRotorcraft:
            return &rotorcraftLiveryModels;
        default:
            return nullptr;
    }
}

void gf_reserveLiveryTables() {
    static bool reserved = false;
    if (reserved)
        return;
    reserved = true;
    specialLiveries.reserve(4096);
    lightLiveryModels.reserve(64);
    buzjetLiveryModels.reserve(128);
    rotorcraftLiveryModels.reserve(32);
}

void gf_clearLiveryTables() {
    lightLiveryModels.clear();
    buzjetLiveryModels.clear();
    rotorcraftLiveryModels.clear();
    specialLiveries.clear();
    specialTitleSet.clear();
    regcodeMap.clear();
    paxModelTable.clear();
    cargoModelTable.clear();
    paxAirlineTable.clear();
    cargoAirlineTable.clear();
    installedTitles.clear();
    airlineIndex.clear();
    liveriesProcessedFlag = false;
}

void lf_buildAirlineIndex(const std::vector<LiveryData>& liveries) {
    std::string airline, type;
    std::vector<LiveryEntry> group;
    group.reserve(lf_groupReserve);
    TypeEntries types;
    for (const LiveryData& livery : liveries) {
        if (livery.type != type) {
            lf_storeGroup(types, type, group);
            type = livery.type;
        }
        if (livery.airline != airline) {
            lf_storeGroup(types, type, group);
            lf_storeTypes(airline, types);
            airline = livery.airline;
        }
        std::string title = livery.title;
        title.shrink_to_fit();
        group.push_back({std::move(title), livery.cargo});
    }
    lf_storeGroup(types, type, group);
    lf_storeTypes(airline, types);

    // Every list has its final size now: the views may be taken.
    installedTitles.clear();
    installedTitles.reserve(liveries.size());
    for (const auto& [a, byType] : airlineIndex)
        for (const auto& [t, entries] : byType)
            for (const LiveryEntry& entry : entries)
                installedTitles.emplace(TitleView(entry.title), TitleView(entry.title));
}

void lf_splitAirlineIndex() {
    std::vector<TitleView> pax, cargo;
    for (const auto& [airline, byType] : airlineIndex) {
        for (const auto& [type, entries] : byType) {
            pax.clear();
            cargo.clear();
            for (const LiveryEntry& entry : entries)
                (entry.cargo ? cargo : pax).push_back(entry.title);
            if (!pax.empty())
                paxAirlineTable[airline].emplace(type, pax);
            if (!cargo.empty())
                cargoAirlineTable[airline].emplace(type, cargo);
        }
    }
}

void lf_buildModelTables() {
    struct Flat {
        std::string_view type;
        std::string_view airline;
        TitleView title;
        bool cargo;
    };
    std::vector<Flat> flat;
    for (const auto& [airline, byType] : airlineIndex)
        for (const auto& [type, entries] : byType)
            for (const LiveryEntry& entry : entries)
                flat.push_back({type, airline, entry.title, entry.cargo});
    // Within one type the views stand by airline, then title, so that the choice without
    // RANDOM does not depend on the hash maps' order.
    std::sort(flat.begin(), flat.end(), [](const Flat& a, const Flat& b) {
        return std::tie(a.type, a.airline, a.title) < std::tie(b.type, b.airline, b.title);
    });
    std::vector<TitleView> pax, cargo;
    pax.reserve(lf_modelReserve);
    cargo.reserve(lf_modelReserve);
    std::string current;
    for (const Flat& f : flat) {
        if (f.type != current) {
            lf_storeViews(cargoModelTable, current, cargo);
            lf_storeViews(paxModelTable, current, pax);
            current = f.type;
        }
        (f.cargo ? cargo : pax).push_back(f.title);
    }
    lf_storeViews(cargoModelTable, current, cargo);
    lf_storeViews(paxModelTable, current, pax);
}

TitleView lf_findInstalledTitle(std::string_view title) {
    const auto it = installedTitles.find(title);
    return it == installedTitles.end() ? TitleView() : it->second;
}

bool gf_airlineHasModel(std::string_view airline, std::string_view type) {
    const auto it = airlineIndex.find(airline);
    return it != airlineIndex.end() && it->second.find(type) != it->second.end();
}

bool gf_modelHasLivery(std::string_view type) {
    return paxModelTable.find(type) != paxModelTable.end() || cargoModelTable.find(type) != cargoModelTable.end();
}

std::vector<std::string> gf_liveryAirlines() {
    std::vector<std::string> codes;
    codes.reserve(airlineIndex.size());
    for (const auto& [airline, byType] : airlineIndex)
        codes.push_back(airline.substr(0, 3));
    return codes;
}

}  // namespace zeb
