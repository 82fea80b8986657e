#include "airportdata/apf_writer.h"

#include <algorithm>
#include <cmath>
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

// The pieces of a stand line, in two ways: QuickLine writes them into a buffer on the stack, for
// a line that lf_isQuickLine admits (every piece short, no text to escape, every number one the
// quick way writes); TextLine appends them to the text, escaping and formatting in full.
struct QuickLine {
    // The most it writes of a line (numbers and flags may write beyond their text, within their
    // room): "\t<parkpos", the id, four numbers, two flags, " manual=..." and the end.
    static constexpr std::size_t maxIdSize = 64;
    static constexpr std::size_t room = 9 + (6 + maxIdSize) + 4 * (12 + fixedTextRoom + 1) + 2 * 16 + 14 + 4;

    char* end;

    template <std::size_t N>
    void text(const char (&literal)[N]) {
        std::memcpy(end, literal, N - 1);
        end += N - 1;
    }
    template <std::size_t N>
    void attribute(const char (&name)[N], std::string_view value) {
        *end++ = ' ';
        text(name);
        text("=\"");
        std::memcpy(end, value.data(), value.size());
        end += value.size();
        *end++ = '"';
    }
    // decimals: 6 or 1, as for TextLine.
    template <std::size_t N>
    void fixed(const char (&name)[N], double value, int decimals) {
        *end++ = ' ';
        text(name);
        text("=\"");
        end = decimals == 6 ? gf_writeFixed<6>(end, value) : gf_writeFixed<1>(end, value);
        *end++ = '"';
    }
    // Without a branch on the value.
    template <std::size_t N>
    void flag(const char (&name)[N], bool value) {
        static constexpr char texts[2][8] = {"false\"", "true\""};
        *end++ = ' ';
        text(name);
        text("=\"");
        std::memcpy(end, texts[value ? 1 : 0], 8);
        end += value ? 5 : 6;
    }
};

struct TextLine {
    std::string& out;

    void text(std::string_view literal) { out += literal; }
    void attribute(std::string_view name, std::string_view value) { gf_appendXmlAttribute(out, name, value); }
    // One decimal as the format "{:.1F}" writes it, six as "{:.6f}".
    void fixed(std::string_view name, double value, int decimals) {
        out += ' ';
        out += name;
        out += "=\"";
        gf_appendFixed(out, value, decimals, decimals == 1);
        out += '"';
    }
    void flag(std::string_view name, bool value) { gf_appendXmlAttribute(out, name, lf_boolText(value)); }
};

double lf_headingDegrees(const Stand& s) {
    return s.heading * radToDeg;
}

double lf_radiusMetres(const Stand& s) {
    return s.radius * metresPerNm;
}

bool lf_isQuickLine(const Stand& s) {
    return s.id.size() <= QuickLine::maxIdSize && gf_isPlainXmlText(s.id) && std::fabs(s.latitude) < 1e9 &&
           std::fabs(s.longitude) < 1e9 && std::fabs(lf_headingDegrees(s)) < 1e9 && std::fabs(lf_radiusMetres(s)) < 1e9;
}

// The "parkpos" line up to its end, in the full form or the change form (or the id alone).
template <class Line>
void lf_composeParkpos(Line& line, const Stand& s, int mode) {
    line.text("\t<parkpos");
    line.attribute("id", s.id);
    if (mode == 1 || apfHandmade || s.manual) {
        line.fixed("latitude", s.latitude, 6);
        line.fixed("longitude", s.longitude, 6);
        line.fixed("heading", lf_headingDegrees(s), 1);
        line.fixed("radius", lf_radiusMetres(s), 1);
        if (s.heli)
            line.text(" heli=\"true\"");
        else
            line.flag("cargo", s.cargo);
        line.flag("ramp", s.ramp);
        if (s.manual)
            line.text(" manual=\"true\"");
        return;
    }
    if (s.radiusChanged) {
        line.text(" radius_change=\"true\"");
        line.fixed("radius", lf_radiusMetres(s), 1);
    }
    if (s.cargoChanged) {
        line.text(" cargo_change=\"true\"");
        line.flag("cargo", s.cargo);
    }
}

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

// The text's stand lines, gathered in a buffer of some dozens of lines that goes to the text in
// one piece when it is full and before anything else is appended.
class StandLines {
  public:
    explicit StandLines(std::string& out) : out_(out) {}
    StandLines(const StandLines&) = delete;
    StandLines& operator=(const StandLines&) = delete;
    ~StandLines() { flush(); }

    // Room for one quick line.
    QuickLine line() {
        if (static_cast<std::size_t>(buffer_ + sizeof buffer_ - end_) < QuickLine::room)
            flush();
        return QuickLine{end_};
    }
    void lineDone(const QuickLine& line) { end_ = line.end; }
    // The text itself, up to date.
    std::string& text() {
        flush();
        return out_;
    }

  private:
    void flush() {
        out_.append(buffer_, static_cast<std::size_t>(end_ - buffer_));
        end_ = buffer_;
    }

    std::string& out_;
    char buffer_[8192];
    char* end_ = buffer_;
};

void lf_appendParkpos(StandLines& lines, const Stand& s, int mode) {
    const bool withOptions = mode == 0 && std::any_of(s.options.begin(), s.options.end(),
                                                      [](const ParkPosOption& o) { return o.serial != 0; });
    if (lf_isQuickLine(s)) {
        QuickLine line = lines.line();
        lf_composeParkpos(line, s, mode);
        if (withOptions)
            line.text(">\n");
        else
            line.text(" />\n");
        lines.lineDone(line);
    } else {
        TextLine line{lines.text()};
        lf_composeParkpos(line, s, mode);
        line.out += withOptions ? ">\n" : " />\n";
    }
    if (!withOptions)
        return;
    std::string& out = lines.text();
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
    {
        StandLines lines(out);
        for (const Stand& s : apfData.stands)
            lf_appendParkpos(lines, s, mode);
    }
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
