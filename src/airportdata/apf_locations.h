#pragma once
// Where an airport park file lies: in airports/my_thirdparty or airports/my_parvolan (a park file
// ICAO.xml, or a link file ICAO.txt whose first line names a server file), or on the download
// server under MSFS/ or MSFS2024/ in one of three archive branches:
//   archive/stock/ICAO.xml, archive/parvolan/ICAO.xml, archive/thirdparty/<publisher>/ICAO.xml
// (every blank of the publisher written %20).
#include <filesystem>
#include <string>
#include <string_view>

namespace zeb {

// A code the file names may carry: not empty, letters and digits only.
bool gf_isFileCode(std::string_view code);

// "CODE.xml" and "CODE.txt"; an empty path for a code that gf_isFileCode refuses.
std::filesystem::path lf_xmlFileName(std::string_view code);
std::filesystem::path lf_txtFileName(std::string_view code);

// Whether some park file exists for the airport, locally (a park or link file) or on the server.
bool gf_isApfAvailable(const std::string& icao);
// The airport's park file: a local path beginning with "airports", a server path beginning with
// "archive/", or "" when there is none. A link file before the park file of its folder,
// my_thirdparty before my_parvolan, the server's stock branch last.
std::string gf_findApfPath(const std::string& icao);

// The link file's first line with whatever follows its last 'l' cut off, when that names
// archive/parvolan/CODE.xml or archive/thirdparty/PUBLISHER/CODE.xml (no "." or ".." segment, no
// backslash, no percent escape but %20). False, with a highlighted log line for a line that
// names anything else, when the file cannot be read, has no line or the line names nothing.
bool lf_readRedirectFile(const std::filesystem::path& linkFile, std::string& path);
// Whether a server path is one the program fetches (the form lf_readRedirectFile accepts, or
// archive/stock/CODE.xml).
bool gf_isArchivePath(std::string_view serverPath);

// Fetches a server path into a local file: "" on success, else "failed to download: \"URL\""
// (also logged). The stock and parvolan branches always come from MSFS/.
std::string lf_downloadApf(const std::string& serverPath, const std::filesystem::path& localFile);
// Whether the server has archive/stock/ICAO.xml; the probe copy ICAO.xml in the program folder
// is removed again.
bool lf_serverHasStockApf(const std::string& icao);

}  // namespace zeb
