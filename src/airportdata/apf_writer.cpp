#include "airportdata/apf_writer.h"

#include <optional>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "base/parameters_xml.h"
#include "base/xml_meta.h"
#include "models/model_database.h"

namespace zeb {

namespace {

const char* lf_boolText(bool b) {
    return b ? "true" : "false";
}

// Appends the attribute with the number in one decimal (the format "{:.1F}") or six ("{:.6f}"),
// formatted without a text on the heap.
void lf_appendFixed(pugi::xml_node e, const char* name, double value, bool sixDecimals) {
    char text[400];  // the longest fixed text of a double with six decimals is 316 characters
    const auto out = sixDecimals ? fmt::format_to_n(text, sizeof text, FMT_COMPILE("{:.6f}"), value)
                                 : fmt::format_to_n(text, sizeof text, FMT_COMPILE("{:.1F}"), value);
    if (out.size <= sizeof text)
        e.append_attribute(name).set_value(text, out.size);
    else
        e.append_attribute(name) = (sixDecimals ? fmt::format("{:.6f}", value) : fmt::format("{:.1F}", value)).c_str();
}

bool lf_databaseKnows(const std::string& registration) {
    if (registration.empty())
        return false;
    std::optional<RegcodeData> record;
    for (const std::string& spelling : gf_regcodeSpellings(registration)) {
        if (gf_lookupRegcode(record, spelling))
            return true;
    }
    return false;
}

bool lf_writeAirportSettings(pugi::xml_node parameters) {
    bool ok = gf_appendIntParameter(parameters, LATERAL_RANGE.name, LATERAL_RANGE.value) &&
              gf_appendBoolParameter(parameters, AUTO_RANGE.name, AUTO_RANGE.value) &&
              gf_appendBoolParameter(parameters, WEEK.name, WEEK.value) &&
              gf_appendBoolParameter(parameters, PARK_FAKE.name, PARK_FAKE.value) &&
              gf_appendBoolParameter(parameters, PARK_SOFT.name, PARK_SOFT.value) &&
              gf_appendIntParameter(parameters, parking_percentage.name, parking_percentage.value) &&
              gf_appendBoolParameter(parameters, INITIAL_LOAD_ONLY.name, INITIAL_LOAD_ONLY.value) &&
              gf_appendIntParameter(parameters, MAX_FIT.name, MAX_FIT.value);
    if (ok && MAX_LIVE.value >= 0)
        ok = gf_appendIntParameter(parameters, MAX_LIVE.name, MAX_LIVE.value);
    return ok && gf_appendBoolParameter(parameters, LEARN_SOFT.name, LEARN_SOFT.value);
}

}  // namespace

bool lf_appendSizeParameter(pugi::xml_node node, std::string_view name, std::size_t count) {
    return gf_appendStringParameter(node, name, fmt::format("{}", count));
}

bool lf_writeApfParameters(pugi::xml_node doc, const ApfData& d, int mode) {
    pugi::xml_node p = doc.append_child("parameters");
    if (!p)
        return false;
    bool ok = gf_appendStringParameter(p, "airport_name", d.airportName) &&
              gf_appendStringParameter(p, "publisher", d.publisher);
    if (ok && apfHandmade)
        ok = gf_appendStringParameter(p, "handmade", "true");
    if (ok && (apfHandmade || mode == 1))
        ok = gf_appendStringParameter(p, "altitude", fmt::format("{}", d.altitude));
    ok = ok && lf_appendSizeParameter(p, "num_parkpos", d.stands.size());
    if (ok && apfHandmade) {
        ok = gf_appendIntParameter(p, "Qf_real", d.qualityFactors.real) &&
             gf_appendIntParameter(p, "Qf_soft", d.qualityFactors.soft);
    }
    if (ok && d.publisher == "unknown") {
        ok = gf_appendStringParameter(p, "BGLpath", d.bglPath) &&
             gf_appendStringParameter(p, "manufacturer", d.manufacturer) &&
             gf_appendStringParameter(p, "creator", d.creator);
    }
    if (ok && mode == 0)
        ok = lf_writeAirportSettings(p);
    return ok;
}

void lf_writeOpt(pugi::xml_node parkpos, const ParkPosOption& o) {
    if (o.serial == 0)
        return;
    pugi::xml_node opt = parkpos.append_child("opt");
    opt.append_attribute("reg") = o.registration.c_str();
    if (!lf_databaseKnows(o.registration)) {
        opt.append_attribute("airl") = o.airline.c_str();
        opt.append_attribute("type") = o.type.c_str();
    }
    if (o.real == 0)
        opt.append_attribute("soft") = "true";
    opt.append_attribute("day") = o.day;
    opt.append_attribute("hh") = lf_bitset2hours(o.halfHours).c_str();
    std::string cs = o.callsign1;
    if (!o.callsign2.empty())
        cs += ":" + o.callsign2;
    if (!cs.empty())
        opt.append_attribute("cs") = cs.c_str();
}

void lf_writeParkpos(pugi::xml_node parkpositions, const Stand& s, int mode) {
    pugi::xml_node e = parkpositions.append_child("parkpos");
    e.append_attribute("id") = s.id.c_str();
    const bool full = mode == 1 || apfHandmade || s.manual;
    if (full) {
        lf_appendFixed(e, "latitude", s.latitude, true);
        lf_appendFixed(e, "longitude", s.longitude, true);
        lf_appendFixed(e, "heading", s.heading * radToDeg, false);
        lf_appendFixed(e, "radius", s.radius * metresPerNm, false);
        if (s.heli)
            e.append_attribute("heli") = "true";
        else
            e.append_attribute("cargo") = lf_boolText(s.cargo);
        e.append_attribute("ramp") = lf_boolText(s.ramp);
        if (s.manual)
            e.append_attribute("manual") = "true";
    } else {
        if (s.radiusChanged) {
            e.append_attribute("radius_change") = "true";
            lf_appendFixed(e, "radius", s.radius * metresPerNm, false);
        }
        if (s.cargoChanged) {
            e.append_attribute("cargo_change") = "true";
            e.append_attribute("cargo") = lf_boolText(s.cargo);
        }
    }
    if (mode == 0) {
        for (const ParkPosOption& o : s.options)
            lf_writeOpt(e, o);
    }
}

bool gf_buildApfDocument(const ApfData& apfData, int mode, pugi::xml_document& doc) {
    if (!gf_writeMeta(doc) || !lf_writeApfParameters(doc, apfData, mode))
        return false;
    pugi::xml_node parkpositions = doc.append_child("parkpositions");
    for (const Stand& s : apfData.stands)
        lf_writeParkpos(parkpositions, s, mode);
    return true;
}

bool gf_writeApf(const ApfData& apfData, const std::filesystem::path& path, int mode) {
    pugi::xml_document doc;
    return gf_buildApfDocument(apfData, mode, doc) && gf_writeXmlFile(doc, path);
}

}  // namespace zeb
