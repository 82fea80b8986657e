#include "airportdata/stand.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "base/log.h"
#include "models/model_database.h"

namespace zeb {

bool ParkPosOption::isSame(const ParkPosOption& a, const ParkPosOption& b) {
    return a.day == b.day && a.real == b.real && a.registration == b.registration && a.airline == b.airline &&
           a.type == b.type && (a.halfHours & b.halfHours).any();
}

Stand::Stand(std::string id, std::vector<ParkPosOption> options, const StandPose& pose, double radiusMetres, bool cargo,
             bool ramp, bool heli)
    : options(std::move(options)),
      id(std::move(id)),
      latitude(pose.latitude),
      longitude(pose.longitude),
      heading(pose.heading),
      radius(radiusMetres * nmPerMetre),
      cargo(cargo),
      ramp(ramp),
      heli(heli) {
    neighbours.reserve(8);
}

Stand::Stand(FromScenery, std::string_view id, const StandPose& pose, double radiusMetres, bool cargo, bool ramp,
             bool heli)
    : id(id),
      latitude(pose.latitude),
      longitude(pose.longitude),
      heading(pose.heading),
      radius(radiusMetres * nmPerMetre),
      cargo(cargo),
      ramp(ramp),
      heli(heli) {}

std::pair<std::string, std::string> lf_readOptAirlType(pugi::xml_node opt) {
    return {opt.attribute("airl").value(), opt.attribute("type").value()};
}

void lf_fillOptIdentity(ParkPosOption& o, std::string_view cs, const char* airl, const char* type) {
    const auto colon = cs.find(':');
    if (colon == std::string_view::npos) {
        o.callsign1 = cs;
    } else {
        o.callsign1 = cs.substr(0, colon);
        const std::string_view rest = cs.substr(colon + 1);
        if (rest.find(':') == std::string_view::npos)
            o.callsign2 = rest;
    }
    if (!o.registration.empty()) {
        std::optional<RegcodeData> record;
        for (const std::string& spelling : gf_regcodeSpellings(o.registration)) {
            if (gf_lookupRegcode(record, spelling) && record) {
                o.type = record->type;
                o.airline = record->opr.empty() ? record->airline : record->opr;
                return;
            }
        }
    }
    o.airline = airl;
    o.type = type;
}

OptIdentity lf_readOptIdentity(pugi::xml_node opt) {
    ParkPosOption o;
    o.registration = opt.attribute("reg").value();
    lf_fillOptIdentity(o, opt.attribute("cs").value(), opt.attribute("airl").value(), opt.attribute("type").value());
    return {std::move(o.callsign1), std::move(o.callsign2), std::move(o.airline), std::move(o.type)};
}

namespace {

bool lf_isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "hh" item as std::stoi reads it (blanks skipped, digits up to the first other character);
// nullopt when std::stoi would fail, which the caller then calls for its error text.
std::optional<long long> lf_parseSlot(std::string_view item) {
    std::size_t i = 0;
    while (i < item.size() && lf_isBlank(item[i]))
        ++i;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-'))
        negative = item[i++] == '-';
    long long value = 0;
    std::size_t digits = 0;
    for (; i < item.size() && item[i] >= '0' && item[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (item[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    value = negative ? -value : value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return value;
}

}  // namespace

namespace {

// The quick pass over the usual text, plain slot numbers 0..47 between commas: their bits, and
// where the first item of any other form begins (the text's size when there is none).
std::size_t lf_quickHours(std::string_view text, std::uint64_t& bits) {
    bits = 0;
    const char* p = text.data();
    const char* const last = p + text.size();
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
    while (p < last && digit(*p) <= 9) {
        // Up to three digits, then a comma or the end.
        unsigned value = digit(*p);
        const char* q = p + 1;
        for (int more = 0; more < 2 && q < last && digit(*q) <= 9; ++more, ++q)
            value = value * 10 + digit(*q);
        if (value > 47 || (q < last && *q != ','))
            break;
        bits |= std::uint64_t{1} << value;
        p = q == last ? q : q + 1;
    }
    return static_cast<std::size_t>(p - text.data());
}

}  // namespace

std::optional<HalfHours> lf_plainHours2bitset(std::string_view text) {
    std::uint64_t bits = 0;
    if (lf_quickHours(text, bits) < text.size())
        return std::nullopt;
    return HalfHours(bits);
}

HalfHours lf_hours2bitset(std::string_view text) {
    HalfHours set;
    // The usual text in one quick pass; the first item of any other form goes to the general
    // reading below, from that item on.
    std::uint64_t bits = 0;
    std::size_t start = lf_quickHours(text, bits);
    set = HalfHours(bits);
    if (start >= text.size())
        return set;
    try {
        while (start < text.size()) {
            std::size_t end = start;
            while (end < text.size() && text[end] != ',')
                ++end;
            const std::string_view item = text.substr(start, end - start);
            const auto value = lf_parseSlot(item);
            const long long slot = value ? *value : std::stoi(std::string(item));  // stoi throws its own text
            set.set(static_cast<std::size_t>(slot));  // a slot outside 0..47 throws the set's own text
            if (end == text.size())
                break;
            start = end + 1;
        }
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("exception {} in lf_hours2bitset", e.what()));
    }
    return set;
}

std::string lf_bitset2hours(const HalfHours& set) {
    std::string text;
    for (std::size_t k = 0; k < set.size(); ++k) {
        if (set.test(k)) {
            if (!text.empty())
                text += ',';
            text += std::to_string(k);
        }
    }
    return text;
}

bool lf_hasPosition(const GeoPos& pos) {
    return !(pos.lat >= 0 && pos.lat <= 0.0009 && pos.lon >= 0 && pos.lon <= 0.05);
}

void lf_findNeighbourStands(std::vector<Stand>& stands) {
    // Two stands overlap only when 1.1 x distance < rA + rB <= 2 x the largest radius, and on this
    // sphere a degree of latitude is 60 nm, so the sweep looks no further than that in latitude.
    double largest = 0;
    for (const Stand& s : stands)
        largest = std::max(largest, s.radius);
    const double window = (2 * largest / 1.1) / 60.0 * (1 + 1e-9) + 1e-12;

    std::vector<std::size_t> order(stands.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&stands](std::size_t a, std::size_t b) { return stands[a].latitude < stands[b].latitude; });

    // Before the exact test, a flat-earth distance rules out pairs clearly too far apart: at these
    // distances it is within a small fraction of the great-circle one, so half of it never
    // exceeds that (not used near the poles).
    const double reachNm = 2 * largest / 1.1;
    // Both directions of every overlapping pair, as (stand, other) places in the list.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    found.reserve(stands.size() * 2);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Stand& a = stands[order[i]];
        const double lonScale = std::cos(a.latitude * degToRad) * 60.0;
        const bool flatTest = std::fabs(a.latitude) < 80;
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            Stand& b = stands[order[j]];
            if (b.latitude - a.latitude > window)
                break;
            if (a.number == b.number)
                continue;
            if (flatTest) {
                double dlon = b.longitude - a.longitude;
                dlon = dlon > 180 ? dlon - 360 : (dlon < -180 ? dlon + 360 : dlon);
                const double dx = dlon * lonScale, dy = (b.latitude - a.latitude) * 60.0;
                if (0.5 * std::sqrt(dx * dx + dy * dy) > reachNm)
                    continue;
            }
            if (a.radius + b.radius > 1.1 * gf_distanceNm(a.pos(), b.pos())) {
                found.emplace_back(static_cast<std::uint32_t>(order[i]), static_cast<std::uint32_t>(order[j]));
                found.emplace_back(static_cast<std::uint32_t>(order[j]), static_cast<std::uint32_t>(order[i]));
            }
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& [k, other] : found)
        stands[k].neighbours.push_back(stands[other].number);
    for (Stand& s : stands)
        s.neighbours.shrink_to_fit();
}

}  // namespace zeb
