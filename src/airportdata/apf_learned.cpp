/*
 * Finds the learned file that belongs to a park file and lays its contents over stands already
 * read from that park file. The path mapping comes first and needs the publisher from the park
 * file's header; an empty result means there is no learned file to use. lf_readLearned then loads
 * the document, checks it, applies its settings and either replaces the stands or merges into
 * them. Merging matches elements to stands by id and adds a new stand only for an element marked
 * manual. The global apfHandmade records which way was taken, and a file that fails on the way is
 * copied aside.
 */
#include "airportdata/apf_learned.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "airportdata/apf_folders.h"
#include "airportdata/apf_parameters.h"
#include "airportdata/apf_reader.h"
#include "airportdata/apf_window.h"
#include "airportdata/park_file_state.h"
#include "airportdata/xml_text.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/file_helpers.h"
#include "base/util/string_helpers.h"
#include "base/xml_meta.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

// Replaces the first occurrence alone, so a folder or file name further along the path that
// repeats the word stays as it is. Text without a match is left unchanged.
void lf_replaceFirst(std::string& text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
}

// Builds the result in a second string and goes on searching behind each match, so inserted text
// is never searched again. The searched text must not be empty: the position would then never
// advance.
void lf_replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start);
    text = std::move(out);
}

// A publisher name that may name a folder of its own.
bool lf_isFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        // Without the cast, bytes above 0x7f would be negative where char is signed and be refused
        // as control characters; with it, names with UTF-8 letters pass.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

// The publisher folder of a mapped path: the segment after "learned/thirdparty/", if any.
bool lf_publisherSegmentOk(const std::string& mapped) {
    const std::string marker = (learnedThirdpartyFolder()).generic_string() + "/";
    // Paths of the other branches have no publisher folder, so there is nothing to check.
    if (mapped.compare(0, marker.size(), marker) != 0)
        return true;
    const std::string rest = mapped.substr(marker.size());
    const auto slash = rest.find('/');
    // A file lying directly in the thirdparty folder has no slash left in the rest and is refused;
    // "Some Pub/X.xml" passes with the segment "Some Pub".
    return slash != std::string::npos && lf_isFolderName(rest.substr(0, slash));
}

// Whether the path lies inside airports/learned once links and dot segments are resolved.
bool lf_insideLearned(const fs::path& path) {
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist yet, which is the case until a
    // learned file has been written.
    const fs::path root = fs::weakly_canonical(fs::absolute(airportsLearnedFolder()), ec);
    if (ec)
        return false;
    const fs::path full = fs::weakly_canonical(fs::absolute(path), ec);
    if (ec)
        return false;
    // Comparing segment by segment instead of as text keeps a sibling folder such as "learned2"
    // from matching "learned".
    auto r = root.begin(), f = full.begin();
    for (; r != root.end(); ++r, ++f) {
        if (f == full.end() || *r != *f)
            return false;
    }
    // The folder itself does not count as inside; at least one segment must follow it.
    return f != full.end();
}

// Writes a copy of the learned file beside it as one atomic save, so a copy is never half
// written. Logs what went wrong; never throws.
void lf_keepLearnedCopy(const fs::path& learnedPath) {
    std::error_code ec;
    if (!fs::is_regular_file(learnedPath, ec))
        return;
    const fs::path kept = lf_keptLearnedPath(learnedPath);
    std::ifstream in(learnedPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in || !gf_writeFileAtomically(kept, bytes.str()))
        gf_logHighlighted(fmt::format("\"{}\" could not be kept as \"{}\"", gf_escapeForLog(learnedPath.string()),
                                      gf_escapeForLog(kept.string())));
}

// A hand-made stand of a learned file.
void lf_readManualStand(pugi::xml_node parkpos, const std::string& id, const fs::path& learnedPath,
                        std::vector<Stand>& stands, std::unordered_map<std::string, std::size_t>& index) {
    // The index holds the park file's stands and the manual ones added so far, so the first stand
    // of an id wins over a later manual one.
    if (index.count(id)) {
        gf_logHighlighted(
            fmt::format("manually created standid {} already exists in {}", id, gf_escapeForLog(learnedPath.string())));
        return;
    }
    const GeoPos pos{parkpos.attribute("latitude").as_double(), parkpos.attribute("longitude").as_double()};
    const double radius = parkpos.attribute("radius").as_double();
    // lf_readParkpos must stay the last condition because it appends to stands. When an earlier
    // check fails nothing has been added, and when it succeeds back() is the new stand.
    if (lf_hasPosition(pos) && radius > 0 && lf_readParkpos(parkpos, id, 0, stands)) {
        stands.back().manual = true;
        // Entering the new stand refuses a second manual element of the same id and lets a later
        // ordinary element of that id be merged into it.
        index.emplace(id, stands.size() - 1);
        return;
    }
    gf_logHighlighted(fmt::format("manually created standid {} misses correct attributes in {}", id,
                                  gf_escapeForLog(learnedPath.string())));
}

// Applies the learned elements in document order to the stands already present. An element that is
// not manual and matches no stand is logged and passed over, without ending the merge.
void lf_mergeStands(const pugi::xml_document& doc, const fs::path& learnedPath, std::vector<Stand>& stands) {
    // Positions are stored rather than pointers, because appending manual stands can move the
    // vector's contents.
    std::unordered_map<std::string, std::size_t> index;  // id -> first stand of that id
    for (std::size_t i = 0; i < stands.size(); ++i)
        index.emplace(stands[i].id, i);
    for (pugi::xml_node parkpos : doc.child("parkpositions").children("parkpos")) {
        const std::string id = parkpos.attribute("id").value();
        if (parkpos.attribute("manual").as_bool()) {
            lf_readManualStand(parkpos, id, learnedPath, stands, index);
            continue;
        }
        const auto found = index.find(id);
        if (found == index.end() || !lf_applyLearnedParkpos(stands[found->second], parkpos))
            gf_log(fmt::format("learned stand {} in {} not found?", id, gf_escapeForLog(learnedPath.string())));
    }
}

}  // namespace

fs::path lf_learnedApfPath(const std::string& path, const std::string& publisher) {
    if (path.empty())
        return {};
    const std::string learned = airportsLearnedFolder().generic_string();
    std::string mapped = path;
    // A generated file's learned folder is named by its publisher, a text of the park file's own
    // content: the whole name must be one folder name, not just the part before a separator.
    bool publisherOk = true;
    if (path.find("archive") != std::string::npos) {
        lf_replaceFirst(mapped, "archive", learned);
        // Backslashes have to become slashes before the checks below, which split the path at '/'
        // only.
        lf_replaceAll(mapped, "\\", "/");
        // Server paths spell blanks as %20, while the local folder carries real blanks.
        lf_replaceAll(mapped, "%20", " ");
    } else if (path.size() > 7 && path.compare(0, 8, "airports") == 0) {
        lf_replaceFirst(mapped, "airports", learned);
        // The longer name is looked for first because it contains the shorter one. Otherwise
        // "my_thirdparty2024/X.xml" with publisher "Pub" would turn into
        // "thirdparty/Pub2024/X.xml".
        const char* folder = mapped.find("my_thirdparty2024") != std::string::npos ? "my_thirdparty2024"
                             : mapped.find("my_thirdparty") != std::string::npos   ? "my_thirdparty"
                                                                                   : nullptr;
        if (folder) {
            // Publisher "A/B" shows why this is tested before insertion: in "thirdparty/A/B/X.xml"
            // the later segment check would see only "A" and accept it.
            publisherOk = lf_isFolderName(publisher);
            lf_replaceFirst(mapped, folder, "thirdparty/" + publisher);
        } else if (mapped.find("my_parvolan") != std::string::npos) {
            lf_replaceFirst(mapped, "my_parvolan", "parvolan");
        }
    } else {
        return path;
    }
    // The two text checks come first; the last one resolves the path on disk. Failing any of them
    // gives an empty path, which callers must treat as no learned file.
    if (!publisherOk || !lf_publisherSegmentOk(mapped) || !lf_insideLearned(mapped)) {
        gf_logHighlighted(fmt::format("learned file of \"{}\" (publisher \"{}\") left alone: \"{}\"",
                                      gf_escapeForLog(path), gf_escapeForLog(publisher), gf_escapeForLog(mapped)));
        return {};
    }
    return mapped;
}

// Puts ".0" before the last extension only, so "A.b.xml" becomes "A.b.0.xml" in the same folder.
fs::path lf_keptLearnedPath(const fs::path& learnedPath) {
    const fs::path name = learnedPath.filename();
    if (!name.has_extension())
        return learnedPath.parent_path() / (name.string() + ".0");
    return learnedPath.parent_path() / (name.stem().string() + ".0" + name.extension().string());
}

bool lf_applyLearnedParkpos(Stand& stand, pugi::xml_node parkpos) {
    // One pass over the attributes; the first of a name counts, as a lookup by name gives it.
    const char *id = nullptr, *radiusChange = nullptr, *radius = nullptr, *cargoChange = nullptr, *cargo = nullptr;
    for (pugi::xml_attribute a = parkpos.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        const char** slot = lf_is(n, "id")              ? &id
                            : lf_is(n, "radius_change") ? &radiusChange
                            : lf_is(n, "radius")        ? &radius
                            : lf_is(n, "cargo_change")  ? &cargoChange
                            : lf_is(n, "cargo")         ? &cargo
                                                        : nullptr;
        if (slot && !*slot)
            *slot = a.value();
    }
    // A missing id counts as an empty one. Nothing in the stand has been touched at this point, so
    // a mismatch leaves it unchanged.
    if (stand.id != (id ? id : ""))
        return false;
    // The radius counts only together with its change flag. The file gives metres and the stand
    // holds nautical miles; a value that is not finite keeps the old radius and leaves
    // radiusChanged alone.
    if (radiusChange && lf_textToBool(radiusChange)) {
        const double metres = lf_textToDouble(radius ? radius : "");
        if (std::isfinite(metres)) {
            stand.radius = metres * nmPerMetre;
            stand.radiusChanged = true;
        }
    }
    if (cargoChange && lf_textToBool(cargoChange)) {
        // With the change flag set, a missing cargo attribute means false, so a learned file can
        // also take the cargo mark away.
        stand.cargo = cargo && lf_textToBool(cargo);
        stand.cargoChanged = true;
    }
    // New options continue the stand's numbering: after serials 1 to 3 the first addition gets 4,
    // and a stand without options starts at 1.
    std::int32_t serial = stand.options.empty() ? 1 : stand.options.back().serial + 1;
    std::size_t count = 0;
    // Counts the opt elements beforehand so that the options are moved to larger storage at most
    // once.
    for (pugi::xml_node opt = parkpos.first_child(); opt; opt = opt.next_sibling())
        count += lf_is(opt.name(), "opt");
    stand.options.reserve(stand.options.size() + count);
    for (pugi::xml_node opt = parkpos.first_child(); opt; opt = opt.next_sibling()) {
        if (!lf_is(opt.name(), "opt"))
            continue;
        // Source 0 marks an option as coming from the learned file; the park file's own are read
        // with 1.
        ParkPosOption option = lf_readParkPosOption(opt, serial, 0);
        bool repeated = false;
        // The search covers options appended earlier in this same loop too, so an entry repeated
        // within the learned file is added once.
        for (const ParkPosOption& o : stand.options) {
            if (ParkPosOption::isSame(o, option)) {
                repeated = true;
                break;
            }
        }
        if (!repeated) {
            stand.options.push_back(std::move(option));
            // The serial moves on only for a kept option. A repeated one gives its number back to
            // the next, which leaves no gaps.
            ++serial;
        }
    }
    return true;
}

// Expects stands to hold the park file's stands already. The load and the meta check both come
// before any change, so a file refused there leaves stands and settings as they were.
void lf_readLearned(const fs::path& learnedPath, const ApfHeader& header, std::vector<Stand>& stands) {
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_file(learnedPath.c_str());
        if (!result) {
            lf_keepLearnedCopy(learnedPath);
            gf_log(fmt::format("{} found, but could not be loaded, saved as *.0.xml: {}",
                               gf_escapeForLog(learnedPath.string()), result.description()));
            return;
        }
        gf_log(fmt::format("Read from learned airport file: \"{}\"", gf_escapeForLog(learnedPath.string())));
        if (!gf_checkMeta(doc)) {
            lf_keepLearnedCopy(learnedPath);
            return;
        }
        const std::string name = lf_readStringParameter(doc, "airport_name").value_or("");
        // A different airport name only produces a warning; the file is still applied. A missing
        // name compares as an empty one.
        if (name != header.airportName) {
            gf_showMessage(fmt::format("Warning: learned file airport name: \"{}\" differs from archived file airport "
                                       "name: \"{}\"",
                                       name, header.airportName),
                           true);
        }
        // The settings are taken over in both cases, whether the file replaces the stands or is
        // merged.
        lf_applyLearnedSettings(doc);
        // The presence of the parameter decides, not its value, which is only written to the log.
        if (const auto handmade = lf_readBoolParameter(doc, "handmade")) {
            apfHandmade = true;
            stands.clear();
            std::unordered_set<std::string> seen;
            // These stands replace the park file's and are therefore read with source number 1
            // like them. The fresh set of ids checks for repeats within this file alone.
            lf_readParkpositions(doc, 1, stands, seen);
            gf_logIndented(fmt::format("{:24}: {}", "handmade", *handmade));
        } else {
            apfHandmade = false;
            lf_mergeStands(doc, learnedPath, stands);
        }
    } catch (const std::exception& e) {
        // There is no rollback: changes applied before the exception stay in stands and in the
        // settings.
        gf_log(fmt::format("{}: {}", "lf_readLearned", e.what()));
        lf_keepLearnedCopy(learnedPath);
    }
}

}  // namespace zeb
