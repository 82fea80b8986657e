// output/LiveriesScanned.xml: the stored result of the last livery scan, one "liv" element per
// installed livery.
#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/xml_meta.h"
#include "models/livery_scan_internal.h"

namespace zeb {

namespace {

void lf_writeLiv(pugi::xml_node liveries, const LiveryData& livery) {
    pugi::xml_node liv = liveries.append_child("liv");
    liv.append_attribute("airl") = livery.airline.c_str();
    liv.append_attribute("type") = livery.type.c_str();
    if (livery.cargo)
        liv.append_attribute("cargo") = "true";
    liv.append_attribute("title") = livery.title.c_str();
    if (!livery.atcId.empty())
        liv.append_attribute("atcid") = livery.atcId.c_str();
}

bool lf_isTrueText(const char* text) {
    return text[0] == '1' || text[0] == 't' || text[0] == 'T' || text[0] == 'y' || text[0] == 'Y';
}

// A file that exists but does not load is kept aside, so the next start-up scans again and the
// user can still look at it.
void lf_keepBadFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return;
    std::filesystem::path bad = file;
    bad += ".bad";
    std::filesystem::rename(file, bad, error);
    if (error)
        gf_logHighlighted(fmt::format("could not keep {} as {}: {}", file.string(), bad.string(), error.message()));
    else
        gf_logHighlighted(fmt::format("{} does not load; kept as {}", file.string(), bad.string()));
}

}  // namespace

void gf_writeLiveriesScanned() {
    if (scannedLiveries.empty())
        return;
    pugi::xml_document document;
    gf_writeMeta(document);
    pugi::xml_node liveries = document.append_child("liveries");
    for (const LiveryData& livery : scannedLiveries)
        lf_writeLiv(liveries, livery);
    gf_saveXml(document, liveriesScannedFile());
    gf_log(fmt::format("{} liveries in {}", scannedLiveries.size(), liveriesScannedFile().string()));
}

void lf_readLiveriesScanned() {
    scannedLiveries.clear();
    const std::filesystem::path& file = liveriesScannedFile();
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) {
        lf_keepBadFile(file);
        throw UserErrorException(51, fmt::format("File {} not found", file.string()));
    }
    gf_checkMeta(document);
    const pugi::xml_node liveries = document.child("liveries");
    if (!liveries)
        throw UserErrorException(52, fmt::format("{} does not contain a <liveries> section", file.string()));
    for (const pugi::xml_node liv : liveries.children("liv")) {
        LiveryData livery;
        livery.airline = liv.attribute("airl").value();
        livery.type = liv.attribute("type").value();
        livery.cargo = lf_isTrueText(liv.attribute("cargo").value());
        livery.title = liv.attribute("title").value();
        livery.atcId = liv.attribute("atcid").value();
        scannedLiveries.push_back(std::move(livery));
    }
    if (scannedLiveries.empty())
        throw UserErrorException(533, file.string() + " does not contain liveries");
    gf_log(fmt::format("{} liveries read from {}", scannedLiveries.size(), file.string()));
    gf_sortLiveries(scannedLiveries);
}

}  // namespace zeb
