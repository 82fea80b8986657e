// output/LiveriesScanned.xml: the stored result of the last livery scan, one "liv" element per
// installed livery.
#include <algorithm>
#include <functional>
#include <numeric>
#include <system_error>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "base/errors.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/file_helpers.h"
#include "base/worker_slots.h"
#include "base/xml_meta.h"
#include "models/livery_scan_internal.h"

namespace zeb {

namespace {

// The file's text is the one the XML library writes for a document of the meta block and one
// "liv" element per livery (tab indentation, attribute values escaped as the library does), but
// composed directly, in pieces side by side: a document of a hundred thousand elements costs many
// times the text itself.

struct StringWriter : pugi::xml_writer {
    std::string& text;
    explicit StringWriter(std::string& t) : text(t) {}
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void lf_appendLiv(std::string& text, const LiveryData& livery) {
    text += "\t<liv";
    gf_appendXmlAttribute(text, "airl", livery.airline);
    gf_appendXmlAttribute(text, "type", livery.type);
    if (livery.cargo)
        gf_appendXmlAttribute(text, "cargo", "true");
    gf_appendXmlAttribute(text, "title", livery.title);
    if (!livery.atcId.empty())
        gf_appendXmlAttribute(text, "atcid", livery.atcId);
    text += " />\n";
}

// The file's text; a record equal to the one before it in the order is left out when
// skipRepeated is set. written: the records written.
std::string lf_liveriesText(const std::vector<LiveryData>& liveries, const std::vector<std::uint32_t>& order,
                            bool skipRepeated, std::size_t& written) {
    std::string text;
    {
        pugi::xml_document document;
        gf_writeMeta(document);
        StringWriter writer{text};
        document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    }
    text += "<liveries>\n";
    constexpr std::size_t smallestPiece = 8192;
    const std::size_t pieces = std::clamp<std::size_t>(order.size() / smallestPiece, 1,
                                                       static_cast<std::size_t>(std::max(1, workerLimit.load())));
    std::vector<std::string> texts(pieces);
    std::vector<std::size_t> counts(pieces, 0);
    std::vector<std::function<void()>> jobs;
    for (std::size_t k = 0; k < pieces; ++k) {
        jobs.emplace_back([&, k] {
            const std::size_t begin = order.size() * k / pieces, end = order.size() * (k + 1) / pieces;
            texts[k].reserve((end - begin) * 112);
            for (std::size_t i = begin; i < end; ++i) {
                if (skipRepeated && i > 0 && liveries[order[i]] == liveries[order[i - 1]])
                    continue;
                lf_appendLiv(texts[k], liveries[order[i]]);
                ++counts[k];
            }
        });
    }
    gf_runTogether(jobs);
    std::size_t size = text.size() + std::string_view("</liveries>\n").size();
    for (const std::string& piece : texts)
        size += piece.size();
    text.reserve(size);
    for (const std::string& piece : texts)
        text += piece;
    text += "</liveries>\n";
    written = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
    return text;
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
    std::vector<std::uint32_t> order(scannedLiveries.size());
    std::iota(order.begin(), order.end(), 0u);
    gf_writeLiveriesScanned(scannedLiveries, order, false);
}

bool gf_writeLiveriesScanned(const std::vector<LiveryData>& liveries, const std::vector<std::uint32_t>& order,
                             bool skipRepeated) {
    if (order.empty())
        return false;
    const std::string where = liveriesScannedFile().string();
    std::size_t written = 0;
    const std::string text = lf_liveriesText(liveries, order, skipRepeated, written);
    const bool saved = gf_writeFileAtomically(liveriesScannedFile(), text);
    if (saved)
        gf_log(fmt::format("\"{}\" saved", where));
    else
        gf_log(fmt::format("could not save to \"{}\"", where));
    gf_log(fmt::format("{} liveries in {}", written, where));
    return saved;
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
