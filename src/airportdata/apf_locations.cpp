/*
 * Finds an airport's park file in the local folders or on the server and fetches server files.
 * File names are built from a code that has passed gf_isFileCode, and paths out of link files must
 * pass gf_isArchivePath before they are returned. Local folders are asked before the server, since
 * the server is asked by an actual download.
 */
#include "airportdata/apf_locations.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/downloader.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/string_helpers.h"
#include "base/util/text_files.h"

namespace fs = std::filesystem;

namespace zeb {

namespace {

// The closing slash belongs to each prefix, so what remains after cutting it off starts directly
// with the file or publisher name.
constexpr std::string_view stockBranch = "archive/stock/";
constexpr std::string_view parvolanBranch = "archive/parvolan/";
constexpr std::string_view thirdpartyBranch = "archive/thirdparty/";

bool lf_startsWith(std::string_view text, std::string_view prefix) {
    // substr shortens itself to the text's length, so a text shorter than the prefix simply
    // compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// "CODE.xml" with a file code.
bool lf_isXmlOfCode(std::string_view name) {
    // The length test must come first, as size() - 4 would wrap around for shorter names. It also
    // demands at least one character before ".xml".
    return name.size() > 4 && name.substr(name.size() - 4) == ".xml" && gf_isFileCode(name.substr(0, name.size() - 4));
}

// A publisher folder as written in a server path: blanks as %20, no other escape, no separator,
// no control character, not "." or "..".
bool lf_isServerPublisher(std::string_view p) {
    if (p.empty() || p == "." || p == "..")
        return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == ' ')
            return false;
        // A '%' near the end yields fewer than three characters and is refused as well; after an
        // accepted "%20" the digits pass as ordinary characters.
        if (c == '%' && p.substr(i, 3) != "%20")
            return false;
    }
    return true;
}

}  // namespace

bool gf_isFileCode(std::string_view code) {
    // all_of is true for an empty range, hence the separate test. The explicit ranges keep the
    // result independent of the locale.
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

fs::path lf_xmlFileName(std::string_view code) {
    return gf_isFileCode(code) ? fs::path(std::string(code) + ".xml") : fs::path();
}

fs::path lf_txtFileName(std::string_view code) {
    return gf_isFileCode(code) ? fs::path(std::string(code) + ".txt") : fs::path();
}

bool gf_isArchivePath(std::string_view path) {
    if (lf_startsWith(path, stockBranch))
        return lf_isXmlOfCode(path.substr(stockBranch.size()));
    if (lf_startsWith(path, parvolanBranch))
        return lf_isXmlOfCode(path.substr(parvolanBranch.size()));
    if (lf_startsWith(path, thirdpartyBranch)) {
        const std::string_view rest = path.substr(thirdpartyBranch.size());
        // The first slash ends the publisher. In "A/B/X.xml" the remainder is "B/X.xml", whose
        // code "B/X" is refused, so deeper folders do not pass.
        const auto slash = rest.find('/');
        return slash != std::string_view::npos && lf_isServerPublisher(rest.substr(0, slash)) &&
               lf_isXmlOfCode(rest.substr(slash + 1));
    }
    return false;
}

bool lf_readRedirectFile(const fs::path& linkFile, std::string& path) {
    TextFile file{linkFile, {}};
    const std::vector<std::string>* lines = file.read(1);
    if (!lines || lines->empty())
        return false;
    std::string line = lines->front();
    // Drops trailing blanks or a carriage return after ".xml"; a line without any 'l' ends up
    // empty and is refused below.
    while (!line.empty() && line.back() != 'l')
        line.pop_back();
    // Stock paths are valid archive paths but not valid link targets, so they are excluded
    // separately. The output path is written only after this check.
    if (line.empty() || lf_startsWith(line, stockBranch) || !gf_isArchivePath(line)) {
        gf_logHighlighted(fmt::format("link file \"{}\" names no archived park file: \"{}\"",
                                      gf_escapeForLog(linkFile.string()), gf_escapeForLog(lines->front())));
        return false;
    }
    path = line;
    return true;
}

// A link file counts here by existing; its line is read only in gf_findApfPath. The server is
// asked only when neither folder has anything.
bool gf_isApfAvailable(const std::string& icao) {
    const fs::path xml = lf_xmlFileName(icao), txt = lf_txtFileName(icao);
    if (xml.empty())
        return false;
    for (const fs::path& folder : {myThirdpartyFolder(), myParvolanFolder()}) {
        if (fs::exists(folder / xml) || fs::exists(folder / txt))
            return true;
    }
    return lf_serverHasStockApf(icao);
}

std::string gf_findApfPath(const std::string& icao) {
    const fs::path xml = lf_xmlFileName(icao), txt = lf_txtFileName(icao);
    // Both names are empty for a refused code, so testing one is enough. Without this, the folder
    // itself would be tested for existence.
    if (xml.empty())
        return "";
    for (const fs::path& folder : {myThirdpartyFolder(), myParvolanFolder()}) {
        std::string linked;
        // A link file that is refused does not end the search: the park file of the same folder is
        // tried next.
        if (fs::exists(folder / txt) && lf_readRedirectFile(folder / txt, linked))
            return linked;
        if (fs::exists(folder / xml))
            return (folder / xml).generic_string();
    }
    if (lf_serverHasStockApf(icao))
        return fmt::format("{}{}", stockBranch, xml.string());
    return "";
}

std::string lf_downloadApf(const std::string& serverPath, const fs::path& localFile) {
    const bool mainBranch = lf_startsWith(serverPath, stockBranch) || lf_startsWith(serverPath, parvolanBranch);
    const std::string url = gf_downloadBaseUrl(mainBranch) + serverPath;
    Downloader downloader;
    if (downloader.download(url, localFile, false))
        return "";
    const std::string text = fmt::format("failed to download: \"{}\"", url);
    gf_log(text);
    return text;
}

// Learns whether the file exists by downloading it under its own name into the working folder.
bool lf_serverHasStockApf(const std::string& icao) {
    const fs::path local = lf_xmlFileName(icao);
    if (local.empty())
        return false;
    const std::string url = fmt::format("{}{}{}", gf_downloadBaseUrl(true), stockBranch, local.string());
    bool found = false;
    {
        // The block destroys the downloader before the file it wrote is looked at and removed.
        Downloader downloader;
        found = downloader.download(url, local, false);
    }
    // Runs whatever the download reported, so a file left by a failed attempt goes too.
    if (fs::exists(local))
        fs::remove(local);
    return found;
}

}  // namespace zeb
