#include "models/publisher_queries.h"

#include <exception>
#include <regex>
#include <utility>

#include <fmt/format.h>

#include "base/log.h"
#include "models/model_database.h"

namespace zeb {

bool gf_publisherNameMatches(const std::string& text, const std::string& name) {
    try {
        const std::regex pattern(".*" + name + ".*", std::regex::ECMAScript | std::regex::icase);
        return std::regex_match(text, pattern);
    } catch (const std::exception&) {
        return false;
    }
}

std::string gf_publisherOf(const std::string& text) {
    for (const auto& group : publisherGroups) {
        for (const auto& name : group) {
            const bool contains = text.size() >= name.size() && text.find(name) != std::string::npos;
            if (contains || gf_publisherNameMatches(text, name))
                return group.front();
        }
    }
    return "unknown";
}

gf_matchArptEntry::gf_matchArptEntry(std::string publisher_, std::string icao_, int& standCount_)
    : publisher(std::move(publisher_)), icao(std::move(icao_)), standCount(standCount_) {}

bool gf_matchArptEntry::operator()(const std::string& entry) const {
    if (entry.compare(0, icao.size(), icao) != 0)
        return false;
    try {
        // std::stoi: leading blanks, an optional sign, digits up to the first other character;
        // throws for no digits or a value outside int. substr throws for a short entry.
        standCount = std::stoi(entry.substr(4));
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{} {} {} {}", publisher, icao, entry, e.what()));
    }
    return true;
}

}  // namespace zeb
