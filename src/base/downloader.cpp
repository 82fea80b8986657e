/*
 * Fetches files from the download server with libcurl and unpacks zipped ones. An address is
 * parsed as libcurl would parse it and checked by scheme and host before a transfer starts; plain
 * http is then pinned to the loopback address that the check produced. Downloader::download does
 * the transfer and keeps the local file only if every step succeeded. The version and unzip
 * functions build on it, and remove their local copies once they have been read. The time-outs are
 * shared by all threads, while a Downloader belongs to one thread.
 */
#include "base/downloader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>

#include <curl/curl.h>
#include <fmt/format.h>

#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/util/text_files.h"
#include "base/zip_archive.h"

namespace zeb {

namespace {

// Atomic because one thread may change the time-outs while another downloads. They are read when a
// transfer is set up, so a change takes effect from the next transfer on.
std::atomic<long> lf_connectSeconds{DownloadTimeouts{}.connectSeconds};
std::atomic<long> lf_lowSpeedSeconds{DownloadTimeouts{}.lowSpeedSeconds};

// curl_global_init has to come before the first easy handle and must not race with itself, so
// call_once lets Downloaders be constructed on several threads.
void lf_globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl compares the returned number with the bytes it handed over. A short write, for example
// on a full disk, therefore ends the transfer with an error.
size_t lf_writeToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// Ends a transfer once the program is exiting.
int lf_abortWhenExiting(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer. It calls this function only while
    // CURLOPT_NOPROGRESS is 0.
    return exitingFlag.load() ? 1 : 0;
}

// An address parsed as the transfer library's easy interface parses CURLOPT_URL (a missing
// scheme guessed, so "file:4//" is http to the host "file"), so the check sees the address the
// transfer will use.
std::unique_ptr<CURLU, void (*)(CURLU*)> lf_parseAsTransfer(const std::string& url) {
    std::unique_ptr<CURLU, void (*)(CURLU*)> u(curl_url(), &curl_url_cleanup);
    // Unknown schemes are let through the parser, so that gf_isAllowedDownloadUrl refuses them by
    // name. A null result means the address could not be parsed.
    if (u &&
        curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        u.reset();
    return u;
}

// Returns an empty string when the part is missing, which matches no accepted scheme or host. The
// text is allocated by libcurl and has to go back through curl_free.
std::string lf_urlPart(CURLU* u, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    std::string result = text;
    curl_free(text);
    return result;
}

// A number 0..255 in decimal, without sign or leading zero.
bool lf_isOctet(std::string_view text) {
    // At most three characters keeps the value below 1000, so it cannot overflow. "010" is refused
    // because some parsers read a leading zero as octal.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0'))
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

// 127.0.0.0/8 as four dotted decimal numbers and nothing else.
bool lf_isLoopbackIpv4(std::string_view host) {
    int parts = 0;
    for (;;) {
        const auto dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        if (!lf_isOctet(part) || (parts == 0 && part != "127"))
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            return parts == 4;
        host.remove_prefix(dot + 1);
    }
}

// The host of an address as it is written (between "//" and the port, path, query or fragment,
// after any user part), without any normalising.
std::string_view lf_writtenHost(std::string_view url) {
    const auto start = url.find("://");
    if (start == std::string_view::npos)
        return {};
    std::string_view authority = url.substr(start + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // An IPv6 host contains colons itself, so it is cut at the bracket instead of the first colon.
    // The brackets stay, as they do in libcurl's host part.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values.
bool lf_equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Uses the overload that reports through an error code, so it can be called from a catch handler
// and for a file that does not exist.
void lf_removeQuietly(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace

DownloadTimeouts gf_downloadTimeouts() {
    return DownloadTimeouts{lf_connectSeconds.load(), lf_lowSpeedSeconds.load()};
}

void gf_setDownloadTimeouts(const DownloadTimeouts& timeouts) {
    lf_connectSeconds = timeouts.connectSeconds;
    lf_lowSpeedSeconds = timeouts.lowSpeedSeconds;
}

std::string gf_loopbackConnectTarget(const std::string& url) {
    const auto u = lf_parseAsTransfer(url);
    if (!u)
        return {};
    if (lf_urlPart(u.get(), CURLUPART_SCHEME) != "http")
        return {};
    // The transfer library rewrites some spellings of numbers (127.1, 2130706433, 0x7f.0.0.1);
    // only a host it takes exactly as written is checked.
    const std::string host = lf_urlPart(u.get(), CURLUPART_HOST);
    if (!lf_equalsIgnoringCase(host, lf_writtenHost(url)))
        return {};
    // localhost becomes a fixed address here, so the system's name resolution has no say in where
    // the transfer connects.
    std::string address;
    if (lf_equalsIgnoringCase(host, "localhost"))
        address = "127.0.0.1";
    else if (host == "[::1]" || lf_isLoopbackIpv4(host))
        address = host;
    else
        return {};
    char* port = nullptr;
    if (curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK || port == nullptr)
        return {};
    address += ':';
    address += port;
    curl_free(port);
    return address;
}

bool gf_isAllowedDownloadUrl(const std::string& url) {
    const auto u = lf_parseAsTransfer(url);
    if (!u)
        return false;
    const std::string scheme = lf_urlPart(u.get(), CURLUPART_SCHEME);
    if (scheme == "https" || scheme == "file")
        return true;
    // Uses the same function that later supplies the connect target, so http is accepted exactly
    // when there is an address to pin it to.
    return scheme == "http" && !gf_loopbackConnectTarget(url).empty();
}

Downloader::Downloader() {
    lf_globalInit();
    // May be null; download then returns false without touching the local file.
    handle_ = curl_easy_init();
}

Downloader::~Downloader() {
    if (handle_ != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(handle_));
}

bool Downloader::download(const std::string& url, const std::filesystem::path& file, bool binary) {
    if (handle_ == nullptr)
        return false;
    try {
        // Checked before the file is opened, so a refused address leaves an existing local file as
        // it was.
        if (!gf_isAllowedDownloadUrl(url)) {
            gf_logHighlighted(fmt::format("download refused, not an https, file or loopback address: {}", url));
            return false;
        }
        // Opening empties an existing file, so its earlier content is lost even if the transfer
        // fails.
        std::FILE* out = std::fopen(file.string().c_str(), binary ? "wb" : "w");
        if (out == nullptr) {
            gf_log(fmt::format("could not open output file: {}", file.string()));
            return false;
        }
        CURL* h = static_cast<CURL*>(handle_);
        // The handle is reused, and reset drops the options of the previous transfer, among them
        // the pointer to a connect list that has since been freed. Live connections are kept.
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        // Plain http goes straight to the loopback address checked above: no name lookup, no
        // proxy, so the check and the connection can never disagree.
        std::unique_ptr<curl_slist, void (*)(curl_slist*)> connectTo(nullptr, &curl_slist_free_all);
        if (const std::string target = gf_loopbackConnectTarget(url); !target.empty()) {
            connectTo.reset(curl_slist_append(nullptr, ("::" + target).c_str()));
            if (!connectTo) {
                std::fclose(out);
                lf_removeQuietly(file);
                return false;
            }
            curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectTo.get());
            curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
        }
        curl_easy_setopt(h, CURLOPT_USERAGENT, "DVTN");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &lf_writeToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
        // Statuses of 400 and above end the transfer with CURLE_HTTP_RETURNED_ERROR. A 3xx reply
        // still returns CURLE_OK, which is why the status is checked separately below.
        curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
        // Only the schemes checked above, no redirects to anywhere else, verified TLS.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https,http,file");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        // A stalled server or an exiting program ends the transfer.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, lf_connectSeconds.load());
        // Together with the next option: less than one byte per second for the whole low-speed
        // time, 30 seconds by default, ends the transfer.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, lf_lowSpeedSeconds.load());
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &lf_abortWhenExiting);
        const CURLcode rc = curl_easy_perform(h);
        // fclose writes out what is still buffered, so a full disk may show only here. The file
        // also has to be closed before it can be removed on Windows.
        const bool closed = std::fclose(out) == 0;
        // Only a 2xx reply is the file; a redirect (never followed) or an error page is not.
        // A file address has no status (0).
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        const bool success = status == 0 || (status >= 200 && status <= 299);
        // A 404 or an unfollowed 302 is logged with its status; time-outs, aborts and connection
        // failures are logged with libcurl's text.
        if ((rc == CURLE_OK || rc == CURLE_HTTP_RETURNED_ERROR) && !success)
            gf_log(fmt::format("download of {} failed: HTTP status {}", url, status));
        else if (rc != CURLE_OK)
            gf_log(fmt::format("download of {} failed: {}", url, curl_easy_strerror(rc)));
        if (rc == CURLE_OK && success && closed)
            return true;
        lf_removeQuietly(file);
        return false;
    } catch (const std::exception& e) {
        gf_log(fmt::format("downloader exception: \"{}\", {} => {}", e.what(), url, file.string()));
        lf_removeQuietly(file);
        return false;
    }
}

std::string gf_serverBase() {
    std::string base = DOWNLOAD_SERVER.getValue();
    // An empty setting stays empty. The addresses built from it then have no scheme, are guessed
    // as http to a host such as "MSFS", and are refused.
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base;
}

std::string gf_downloadBaseUrl(bool force2020) {
    return gf_serverBase() + ((MSFS_2020.value || force2020) ? "MSFS/" : "MSFS2024/");
}

Version gf_downloadVersion(Downloader& downloader, const std::string& url) {
    const auto& local = versionJsonFile();
    if (!downloader.download(url, local, false)) {
        gf_logHighlighted(fmt::format("downloading \"{}\" failed", url));
        return Version();
    }
    std::list<std::string> lines;
    {
        // The inner block ends the reader's life before the file is removed, since Windows may
        // refuse to delete a file that is still open.
        TextReader reader;
        if (!reader.open(local))
            return Version();
        gf_readLines(reader, lines);
    }
    if (std::filesystem::exists(local))
        std::filesystem::remove(local);
    return Version(lines.empty() ? std::string() : lines.front());
}

bool gf_downloadAndUnzip(const std::filesystem::path& zip, const std::filesystem::path& target) {
    bool result = false;
    {
        Downloader downloader;
        // The relative path serves both as local file name and as the end of the address;
        // generic_string gives it forward slashes.
        const std::string url = gf_serverBase() + zip.generic_string();
        if (!downloader.download(url, zip, true)) {
            gf_logHighlighted(fmt::format("downloading {} failed?", zip.string()));
        } else {
            ZipArchive archive(zip);
            // Stays false when the archive cannot be opened or holds no file entry, so both count
            // as failures.
            bool written = false;
            if (archive.open()) {
                // The archive holds one file; folder entries are skipped, and a later file
                // entry would replace what an earlier one wrote.
                for (const auto& entry : archive.entries()) {
                    if (entry.isFolder())
                        continue;
                    const auto text = archive.readText(entry);
                    written = text.has_value() && gf_writeText(*text, target, false);
                    if (!written)
                        break;
                }
                archive.close();
            }
            if (written) {
                result = true;
            } else {
                std::error_code ec;
                std::filesystem::remove(target, ec);  // no stale or partial target stays behind
                gf_logHighlighted(fmt::format("unzipping {} failed?", zip.string()));
            }
        }
    }
    // The archive object is gone by now. After a failed transfer download has already removed the
    // zip, hence the test.
    if (std::filesystem::exists(zip))
        std::filesystem::remove(zip);
    return result;
}

bool gf_downloadDbase(const std::filesystem::path& target) {
    static const std::filesystem::path dbaseZip("dbase.zip");
    return gf_downloadAndUnzip(dbaseZip, target);
}

}  // namespace zeb
