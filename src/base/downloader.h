#pragma once
// Downloads from the program's download server through libcurl's easy interface.
//
// The server's base address is the setting DOWNLOAD_SERVER (for example
// https://downloads.example.org/downloads/); every server file is that base followed by a
// relative path. Addresses are accepted only as https (peer and host verified), file:// (a
// local mirror folder) or plain http to a loopback host, which the transfer then connects to
// without any name lookup. Only a 2xx reply counts as the file; redirects are not followed. Every transfer has a
// connect time-out and a low-speed time-out and is aborted once the program is exiting, so a stalled server never holds
// up start-up or exit. A failed download leaves no partial file behind.
#include <filesystem>
#include <string>

#include "base/util/version.h"

namespace zeb {

// Time-outs of every transfer, in seconds: connecting, and the time a transfer may move less
// than one byte per second before it is given up.
struct DownloadTimeouts {
    long connectSeconds = 20;
    long lowSpeedSeconds = 30;
};
DownloadTimeouts gf_downloadTimeouts();
void gf_setDownloadTimeouts(const DownloadTimeouts& timeouts);

// True when url is an address the program may fetch: https, file, or http to 127.0.0.0/8 (four
// decimal numbers without sign or leading zero, exactly as written), [::1] or localhost.
bool gf_isAllowedDownloadUrl(const std::string& url);

// For plain http to a loopback host: "ADDRESS:PORT", the one address the transfer may connect
// to (localhost is 127.0.0.1, ::1 is written [::1]); empty for any other address.
std::string gf_loopbackConnectTarget(const std::string& url);

// One libcurl easy handle, made on and used by one thread.
class Downloader {
  public:
    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Fetches url into file (binary or text mode). True only when the whole transfer
    // completed; otherwise the file is removed again.
    bool download(const std::string& url, const std::filesystem::path& file, bool binary);

  private:
    void* handle_ = nullptr;  // the libcurl easy handle; null when it could not be made
};

// The server base: the setting's address, ending in '/'.
std::string gf_serverBase();
// The server base followed by "MSFS/" (MSFS_2020 on, or force2020) or "MSFS2024/".
std::string gf_downloadBaseUrl(bool force2020);

// The version named by the first line of the file at url; 0.0.0 when it cannot be fetched or
// read. The local copy "version.json" is removed.
Version gf_downloadVersion(Downloader& downloader, const std::string& url);

// Fetches the server base + the zip's relative path into the local file of the same path,
// writes the text of the archive's one file entry into target and removes the local zip.
// True when target holds that text; false (and no target left behind) otherwise.
bool gf_downloadAndUnzip(const std::filesystem::path& zip, const std::filesystem::path& target);

// gf_downloadAndUnzip of "dbase.zip".
bool gf_downloadDbase(const std::filesystem::path& target);

}  // namespace zeb
