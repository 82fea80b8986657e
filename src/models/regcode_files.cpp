// The readers of the registration-code sources: the user's text files in input/my_regcodes and
// VAV-regcodes.xml from the download server.
#include <algorithm>
#include <exception>
#include <iterator>
#include <list>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "base/log.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"
#include "models/code_decoder.h"
#include "models/liveries_internal.h"

namespace zeb {

namespace {

// Turns the two offline sources of registration codes into RegcodeEntry records, from which
// regcodes.cpp takes its don't-use titles and its code-to-title pairs. The text folder is read
// file by file, each line going through lf_parseRegcodesLine; the XML document is walked node by
// node. Both readers append to the caller's vector without clearing it. What was appended before
// an error stays there, so a false result does not mean that there are no entries.
constexpr std::size_t lf_maxCodeLength = 12;
// The minimum holds only for lines with several codes. A single code of two characters, as in
// "Title;AB", is accepted.
constexpr std::size_t lf_minCodeLength = 3;
constexpr std::size_t lf_linesReserve = 512;

std::string lf_pluralS(std::size_t n) {
    return n == 1 ? "" : "s";
}

// The ';' fields of a line, each trimmed, the empty ones dropped.
std::vector<std::string> lf_lineFields(const std::string& line) {
    std::vector<std::string> fields = gf_splitSemicolon(line);
    // A trailing ';' therefore adds no field: "Title;" counts as a title alone.
    std::erase_if(fields, [](const std::string& f) { return f.empty(); });
    return fields;
}

void lf_logLengthError(std::string_view code, const std::filesystem::path& file) {
    gf_logHighlighted(fmt::format("wrong regcode length \"{}\" in {}", code, gf_escapeForLog(file.string())));
}

// The codes of 3 to 12 characters, sorted; every other code is logged. False when one was.
bool lf_joinRegcodes(const std::list<std::string>& codes, const std::filesystem::path& file,
                     std::vector<std::string>& kept) {
    bool ok = true;
    for (const std::string& code : codes) {
        if (code.size() >= lf_minCodeLength && code.size() <= lf_maxCodeLength) {
            kept.push_back(code);
        } else {
            lf_logLengthError(code, file);
            ok = false;
        }
    }
    return ok;
}

// The status query throws when the file system cannot answer it; the exception reaches the handler
// in gf_readRegcodesFolder and ends the reading of the folder.
bool lf_isTxtFile(const std::filesystem::directory_entry& entry) {
    return entry.is_regular_file() && gf_equalsUpper(".TXT", entry.path().extension().string());
}

}  // namespace

// The number of fields picks the case, and the result is separate from what is appended. For
// "Title;D-ABCD,XY" the code D-ABCD is kept, XY is logged as too short, the entry with the one
// good code is appended and the result is still false.
bool lf_parseRegcodesLine(const std::filesystem::path& file, const std::string& line,
                          std::vector<RegcodeEntry>& entries) {
    if (line.empty())
        return true;
    std::vector<std::string> fields = lf_lineFields(line);
    // A line of semicolons alone is not empty text but leaves no field, so unlike an empty line it
    // is logged as an error.
    if (fields.empty() || fields.size() > 3) {
        gf_logHighlighted(
            fmt::format("{}: wrong format \"{}\"", gf_escapeForLog(file.string()), gf_escapeForLog(line)));
        return false;
    }
    // An entry without codes is what lf_appendDontUse looks for, so a title alone on its line
    // marks a don't-use title.
    if (fields.size() == 1) {
        entries.push_back({std::move(fields[0]), {}, false});
        return true;
    }
    const std::list<std::string> codes = gf_splitCommaSet(fields[1]);
    if (codes.size() == 1) {
        // One code: only the field's length counts, and the livery is always special. An empty
        // code (a field of commas only) is a length error as well.
        const std::string& code = codes.front();
        if (code.empty() || fields[1].size() > lf_maxCodeLength) {
            lf_logLengthError(code.empty() ? code : fields[1], file);
            return false;
        }
        entries.push_back({std::move(fields[0]), {code}, true});
        return true;
    }
    // With several codes the livery is special only by a third field of exactly "#"; another text
    // there is accepted and leaves the flag false.
    const bool special = fields.size() == 3 && fields[2] == "#";
    std::vector<std::string> kept;
    const bool ok = lf_joinRegcodes(codes, file, kept);
    // No entry is made when no code passed the length check: one with an empty code list would
    // turn the title into a don't-use title.
    if (kept.empty()) {
        gf_logHighlighted(fmt::format("{} ; regs empty? ", gf_escapeForLog(file.string())));
        return ok;
    }
    entries.push_back({std::move(fields[0]), std::move(kept), special});
    return ok;
}

bool gf_readRegcodesFolder(const std::filesystem::path& folder, std::vector<RegcodeEntry>& entries) {
    bool ok = true;
    try {
        // Sub-folders are not entered, and the iterator promises no order of the files.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!lf_isTxtFile(entry))
                continue;
            gf_log(fmt::format("Processing regcodes file \"{}\"", gf_escapeForLog(entry.path().string())));
            TextFile text{entry.path(), {}};
            const std::vector<std::string>* lines = text.read(lf_linesReserve);
            if (!lines)
                continue;
            // The parser stands left of the && so that the lines after a bad one are still parsed;
            // with ok first, the short circuit would skip them.
            for (const std::string& line : *lines)
                ok = lf_parseRegcodesLine(entry.path(), line, entries) && ok;
        }
        gf_log(fmt::format("{} liverie{} read", entries.size(), lf_pluralS(entries.size())));
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("Error in reading regcode file {}, what: {}", gf_escapeForLog(folder.string()),
                                      gf_escapeForLog(e.what())));
        return false;
    }
    return ok;
}

bool gf_readVavRegcodesXml(const std::filesystem::path& path, std::vector<RegcodeEntry>& entries) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        gf_logHighlighted(fmt::format("Failed to load {}", gf_escapeForLog(path.string())));
        return false;
    }
    // pugixml answers a missing node or attribute with a null node or an empty string. A document
    // without the root element thus gives no entries and still true, and a livery without "reg"
    // becomes a don't-use entry.
    for (pugi::xml_node livery : doc.child("VAV-regcodes").children("livery")) {
        std::string title = livery.attribute("title").value();
        if (title.empty())
            continue;
        RegcodeEntry entry{std::move(title), {}, false};
        for (const std::string& code : gf_splitCommaSet(livery.attribute("reg").value()))
            if (!code.empty())
                entry.codes.push_back(gf_decodeRegcode(code));
        // Only the first character counts: "true" and "Yes" set the flag, "no" does not. A missing
        // attribute gives an empty string, whose first character is the terminating null, so the
        // flag stays false.
        const char special = livery.attribute("special").value()[0];
        entry.special = special == '1' || special == 'T' || special == 't' || special == 'Y' || special == 'y';
        entries.push_back(std::move(entry));
    }
    // Reached only when the document was loaded and its codes were decoded; a file that failed at
    // either step is not backed up here.
    gf_backupFile(path);
    gf_log(fmt::format("{} liverie{} read from {}", entries.size(), lf_pluralS(entries.size()),
                       gf_escapeForLog(path.string())));
    return true;
}

}  // namespace zeb
