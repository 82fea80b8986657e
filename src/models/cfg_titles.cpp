/*
 * Collects the titles of one aircraft.cfg by walking its lines with a flag that each section
 * header sets or clears. A file that cannot be opened adds nothing.
 */
#include "models/cfg_titles.h"

#include <exception>
#include <vector>

#include "base/util/text_files.h"
#include "models/livery_scan_internal.h"

namespace zeb {

void gf_addCfgTitles(const std::filesystem::path& cfg, std::set<std::string>& titles) {
    std::vector<std::string> lines;
    try {
        const TextEncoding encoding = gf_detectBom(cfg);
        if (encoding == TextEncoding::OpenFailed)
            return;
        gf_readTextLines(encoding, cfg, lines);
    } catch (const std::exception&) {
        // The lines read before the failure stay.
    }
    bool fltsim = false;
    for (const std::string& line : lines) {
        // The '=' test keeps a key line such as "title=Foo [Bar]" from being taken for a header. A
        // fltsim header without a proper number still opens a section, as lf_fltsimNumber returns
        // its marker for it.
        if (line.find('[') != std::string::npos && line.find('=') == std::string::npos) {
            fltsim = !lf_fltsimNumber(line).empty();
            continue;
        }
        std::string title;
        if (fltsim && lf_parseTitle(line, title) && !title.empty())
            titles.insert(title);
    }
}

}  // namespace zeb
