// The lines the livery index writes about itself once it is built: the types with generic
// liveries and, per category, the livery counts and types; a category without liveries
// switches its setting off.
#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/log.h"
#include "models/aircraft_identity.h"
#include "models/liveries_internal.h"
#include "models/model_database.h"

namespace zeb {

namespace {

constexpr std::size_t lf_typesPerLine = 20;
constexpr char lf_genericAirline[] = "ZZZ";

// The setting a category without liveries switches off, with the words of its log line.
struct CategorySwitch {
    GuiBoolParameter* parameter;
    const char* what;
};
std::optional<CategorySwitch> lf_categorySwitch(std::int32_t category) {
    switch (category) {
        case catLight:
            return CategorySwitch{&LIGHT_AIRCRAFT, "light aircraft"};
        case catHighPerf:
            return CategorySwitch{&HIGH_PERF_AIRCRAFT, "High Perf aircraft"};
        case catRotorcraft:
            return CategorySwitch{&HELICOPTERS, "Helicopters"};
        default:
            return std::nullopt;
    }
}

// Lines of up to 20 types after two blanks, separated by commas; the types also go to the
// category's model list when one is given.
void lf_logModelLines(const std::vector<std::string>& types, std::vector<std::string>* modelList) {
    std::string line;
    std::size_t inLine = 0;
    for (const std::string& type : types) {
        line += inLine == 0 ? "  " : ",";
        line += type;
        if (modelList)
            modelList->push_back(type);
        if (++inLine == lf_typesPerLine) {
            gf_log(line);
            line.clear();
            inLine = 0;
        }
    }
    if (inLine > 0)
        gf_log(line);
}

void lf_sortUnique(std::vector<std::string>& types) {
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
}

// The number of views of the category's types in one model table, and the types.
std::size_t lf_collectCategory(const TypeViews& table, std::int32_t category, std::vector<std::string>& types) {
    std::size_t count = 0;
    for (const auto& [type, views] : table) {
        if (gf_modelCategory(type) != category)
            continue;
        count += views.size();
        types.push_back(type);
    }
    return count;
}

}  // namespace

void lf_logGenericLiveries() {
    const auto it = airlineIndex.find(lf_genericAirline);
    if (it == airlineIndex.end()) {
        gf_log("No generic liveries");
        return;
    }
    std::vector<std::string> types;
    for (const auto& [type, entries] : it->second)
        types.push_back(type);
    lf_sortUnique(types);
    gf_log(fmt::format("{} model{} have a generic livery", types.size(), types.size() == 1 ? "" : "s"));
    lf_logModelLines(types, nullptr);
}

void lf_categoryStatistics(std::int32_t category) {
    std::vector<std::string> types;
    const std::size_t pax = lf_collectCategory(paxModelTable, category, types);
    const std::size_t cargo = lf_collectCategory(cargoModelTable, category, types);
    const auto categorySwitch = lf_categorySwitch(category);
    if (pax == 0 && cargo == 0) {
        gf_log(fmt::format("Category {}: No livery found", gf_categoryName(category)));
        if (categorySwitch) {
            GuiBoolParameter& parameter = *categorySwitch->parameter;
            if (parameter.value) {
                parameter.value = false;
                parameter.save();
                parameter.showValue();  // the box shows the setting it now has
                gf_log(fmt::format("{} temporary switched off because you do not have {} installed", parameter.name,
                                   categorySwitch->what));
            }
            parameter.enable(false);
        }
        return;
    }
    const std::string cargoPart =
        cargo == 0 ? std::string() : fmt::format(" and {} cargo liverie{}", cargo, cargo > 1 ? "s" : "");
    gf_log(
        fmt::format("Category {}: {} pax liverie{}{}", gf_categoryName(category), pax, pax == 1 ? "" : "s", cargoPart));
    lf_sortUnique(types);
    lf_logModelLines(types, gf_categoryLiveryModels(category));
    if (categorySwitch)
        categorySwitch->parameter->enable(true);
}

}  // namespace zeb
