#include "airportdata/apf_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "base/util/file_helpers.h"
#include "base/util/fixed_text.h"
#include "base/xml_meta.h"
#include "models/model_database.h"

namespace zeb {

namespace {

std::string_view lf_boolText(bool b) {
    return b ? "true" : "false";
}

// One line of the text composed in a buffer of its own and appended in one piece by done(). A
// piece that may not fit (a value that needs escaping or is long, a number the quick way does not
// write) is appended to the text directly, after the line so far.
class LineText {
  public:
    explicit LineText(std::string& out) : out_(out) {}
    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;

    // A short text of the writer's own.
    template <std::size_t N>
    void text(const char (&literal)[N]) {
        static_assert(N <= sizeof(buffer_));
        if (N - 1 > room())
            done();
        put(literal, N - 1);
    }
    // ` NAME="VALUE"` (a short name), escaped as gf_appendXmlAttribute escapes it.
    template <std::size_t N>
    void attribute(const char (&name)[N], std::string_view value) {
        const std::size_t size = N + 3 + value.size();
        if (size > sizeof buffer_ || gf_xmlPlainLength(value) != value.size()) {
            done();
            gf_appendXmlAttribute(out_, std::string_view(name, N - 1), value);
            return;
        }
        if (size > room())
            done();
        put(" ", 1);
        put(name, N - 1);
        put("=\"", 2);
        put(value.data(), value.size());
        put("\"", 1);
    }
    // ` NAME="NUMBER"` (a short name) with the number in one decimal (the format "{:.1F}") or six
    // ("{:.6f}").
    template <std::size_t N>
    void fixed(const char (&name)[N], double value, bool sixDecimals) {
        static_assert(N + 3 + fixedTextRoom <= sizeof(buffer_));
        if (N + 3 + fixedTextRoom > room())
            done();
        put(" ", 1);
        put(name, N - 1);
        put("=\"", 2);
        if (char* end = gf_writeFixed(end_, value, sixDecimals ? 6 : 1)) {
            end_ = end;
        } else {
            done();
            gf_appendFixed(out_, value, sixDecimals ? 6 : 1, !sixDecimals);
        }
        put("\"", 1);
    }
    // ` NAME="true"` or ` NAME="false"` (a short name), without a branch on the value.
    template <std::size_t N>
    void flag(const char (&name)[N], bool value) {
        static constexpr char texts[2][8] = {"false\"", "true\""};
        static_assert(N + 3 + 8 <= sizeof(buffer_));
        if (N + 3 + 8 > room())
            done();
        put(" ", 1);
        put(name, N - 1);
        put("=\"", 2);
        std::memcpy(end_, texts[value ? 1 : 0], 8);
        end_ += value ? 5 : 6;
    }
    void done() {
        out_.append(buffer_, static_cast<std::size_t>(end_ - buffer_));
        end_ = buffer_;
    }

  private:
    void put(const char* t, std::size_t size) {
        std::memcpy(end_, t, size);
        end_ += size;
    }
    std::size_t room() const { return static_cast<std::size_t>(buffer_ + sizeof buffer_ - end_); }

    std::string& out_;
    char buffer_[256];
    char* end_ = buffer_;
};

void lf_appendParameter(std::string& out, std::string_view name, std::string_view value) {
    gf_appendNameValueLine(out, 1, "parameter", name, value);
}

void lf_appendIntParameter(std::string& out, std::string_view name, std::int64_t value) {
    char text[24];
    const auto end = fmt::format_to(text, FMT_COMPILE("{}"), value);
    lf_appendParameter(out, name, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void lf_appendBoolParameter(std::string& out, std::string_view name, bool value) {
    lf_appendParameter(out, name, lf_boolText(value));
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

void lf_appendAirportSettings(std::string& out) {
    lf_appendIntParameter(out, LATERAL_RANGE.name, static_cast<std::int32_t>(LATERAL_RANGE.value));
    lf_appendBoolParameter(out, AUTO_RANGE.name, AUTO_RANGE.value);
    lf_appendBoolParameter(out, WEEK.name, WEEK.value);
    lf_appendBoolParameter(out, PARK_FAKE.name, PARK_FAKE.value);
    lf_appendBoolParameter(out, PARK_SOFT.name, PARK_SOFT.value);
    lf_appendIntParameter(out, parking_percentage.name, static_cast<std::int32_t>(parking_percentage.value));
    lf_appendBoolParameter(out, INITIAL_LOAD_ONLY.name, INITIAL_LOAD_ONLY.value);
    lf_appendIntParameter(out, MAX_FIT.name, static_cast<std::int32_t>(MAX_FIT.value));
    if (MAX_LIVE.value >= 0)
        lf_appendIntParameter(out, MAX_LIVE.name, static_cast<std::int32_t>(MAX_LIVE.value));
    lf_appendBoolParameter(out, LEARN_SOFT.name, LEARN_SOFT.value);
}

void lf_appendParameters(std::string& out, const ApfData& d, int mode) {
    out += "<parameters>\n";
    lf_appendParameter(out, "airport_name", d.airportName);
    lf_appendParameter(out, "publisher", d.publisher);
    if (apfHandmade)
        lf_appendParameter(out, "handmade", "true");
    if (apfHandmade || mode == 1)
        lf_appendIntParameter(out, "altitude", d.altitude);
    lf_appendIntParameter(out, "num_parkpos", static_cast<std::int64_t>(d.stands.size()));
    if (apfHandmade) {
        lf_appendIntParameter(out, "Qf_real", d.qualityFactors.real);
        lf_appendIntParameter(out, "Qf_soft", d.qualityFactors.soft);
    }
    if (d.publisher == "unknown") {
        lf_appendParameter(out, "BGLpath", d.bglPath);
        lf_appendParameter(out, "manufacturer", d.manufacturer);
        lf_appendParameter(out, "creator", d.creator);
    }
    if (mode == 0)
        lf_appendAirportSettings(out);
    out += "</parameters>\n";
}

void lf_appendParkpos(std::string& out, const Stand& s, int mode) {
    LineText line(out);
    line.text("\t<parkpos");
    line.attribute("id", s.id);
    const bool full = mode == 1 || apfHandmade || s.manual;
    if (full) {
        line.fixed("latitude", s.latitude, true);
        line.fixed("longitude", s.longitude, true);
        line.fixed("heading", s.heading * radToDeg, false);
        line.fixed("radius", s.radius * metresPerNm, false);
        if (s.heli)
            line.text(" heli=\"true\"");
        else
            line.flag("cargo", s.cargo);
        line.flag("ramp", s.ramp);
        if (s.manual)
            line.text(" manual=\"true\"");
    } else {
        if (s.radiusChanged) {
            line.text(" radius_change=\"true\"");
            line.fixed("radius", s.radius * metresPerNm, false);
        }
        if (s.cargoChanged) {
            line.text(" cargo_change=\"true\"");
            line.flag("cargo", s.cargo);
        }
    }
    const bool withOptions = mode == 0 && std::any_of(s.options.begin(), s.options.end(),
                                                      [](const ParkPosOption& o) { return o.serial != 0; });
    if (!withOptions) {
        line.text(" />\n");
        line.done();
        return;
    }
    line.text(">\n");
    line.done();
    for (const ParkPosOption& o : s.options)
        lf_appendOptText(out, o, 2);
    out += "\t</parkpos>\n";
}

}  // namespace

void lf_appendOptText(std::string& out, const ParkPosOption& o, int depth) {
    if (o.serial == 0)
        return;
    out.append(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    out += "<opt";
    gf_appendXmlAttribute(out, "reg", o.registration);
    if (!lf_databaseKnows(o.registration)) {
        gf_appendXmlAttribute(out, "airl", o.airline);
        gf_appendXmlAttribute(out, "type", o.type);
    }
    if (o.real == 0)
        out += " soft=\"true\"";
    out += " day=\"";
    fmt::format_to(std::back_inserter(out), FMT_COMPILE("{}"), o.day);
    out += '"';
    gf_appendXmlAttribute(out, "hh", lf_bitset2hours(o.halfHours));
    std::string cs = o.callsign1;
    if (!o.callsign2.empty())
        cs += ":" + o.callsign2;
    if (!cs.empty())
        gf_appendXmlAttribute(out, "cs", cs);
    out += " />\n";
}

void gf_appendApfText(const ApfData& apfData, int mode, std::string& out) {
    gf_appendXmlDeclaration(out);
    gf_appendMetaText(out);
    lf_appendParameters(out, apfData, mode);
    if (apfData.stands.empty()) {
        out += "<parkpositions />\n";
        return;
    }
    // The generated form's stand line takes some 110 bytes and its id.
    out.reserve(out.size() + 32 + apfData.stands.size() * 160);
    out += "<parkpositions>\n";
    for (const Stand& s : apfData.stands)
        lf_appendParkpos(out, s, mode);
    out += "</parkpositions>\n";
}

bool gf_writeApf(const ApfData& apfData, const std::filesystem::path& path, int mode) {
    // Each thread keeps its text's room from one save to the next (up to a few megabytes): the
    // scan saves many files, and a text grown anew each time costs its pages every time.
    thread_local std::string text;
    text.clear();
    gf_appendApfText(apfData, mode, text);
    const bool written = gf_writeFileAtomically(path, text);
    if (text.capacity() > (std::size_t{8} << 20))
        std::string().swap(text);
    return written;
}

}  // namespace zeb
