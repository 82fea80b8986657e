// The download address check, as the setting DOWNLOAD_SERVER (typed by the user) reaches it,
// against what the transfer library's own URL parser makes of the same address with the flags
// its easy interface uses: an accepted address has the scheme the check saw, and plain http
// goes to this machine only, both by the host the library would name and by the one address
// the transfer is told to connect to.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "base/downloader.h"
#include "support/fuzz_support.h"

using dvtn_fuzz::check;

namespace {

using Url = std::unique_ptr<CURLU, void (*)(CURLU*)>;

std::string lf_part(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, flags) != CURLUE_OK || text == nullptr)
        return {};
    std::string result = text;
    curl_free(text);
    return result;
}

bool lf_isOctet(std::string_view t) {
    if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return std::stoi(std::string(t)) <= 255;
}

// 127.a.b.c in dotted decimal (as the library writes a normalised IPv4 host).
bool lf_isLoopbackIpv4(std::string_view host) {
    if (!host.starts_with("127."))
        return false;
    int parts = 0;
    for (std::size_t start = 0;;) {
        const auto dot = host.find('.', start);
        if (!lf_isOctet(host.substr(start, dot - start)))
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            return parts == 4;
        start = dot + 1;
    }
}

bool lf_isLoopbackHost(std::string_view host) {
    std::string lower(host);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "localhost" || lower == "[::1]" || lf_isLoopbackIpv4(host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(dvtn_fuzz::asText(data, size));
    if (url.find('\0') != std::string::npos)
        return 0;  // a setting's text ends at its first NUL
    if (!zeb::gf_isAllowedDownloadUrl(url))
        return 0;
    // As the easy interface parses CURLOPT_URL.
    Url u(curl_url(), &curl_url_cleanup);
    check(u != nullptr, "no URL handle");
    const CURLUcode rc =
        curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK)
        return 0;  // the transfer refuses it itself
    const std::string scheme = lf_part(u.get(), CURLUPART_SCHEME);
    check(scheme == "https" || scheme == "file" || scheme == "http", "an accepted address of another scheme");
    if (scheme != "http")
        return 0;
    const std::string host = lf_part(u.get(), CURLUPART_HOST);
    check(lf_isLoopbackHost(host), "plain http accepted to a host that is not this machine: " + host);
    const std::string target = zeb::gf_loopbackConnectTarget(url);
    const auto colon = target.rfind(':');
    check(colon != std::string::npos && lf_isLoopbackHost(target.substr(0, colon)),
          "plain http accepted without a loopback address to connect to: " + target);
    check(target.substr(colon + 1) == lf_part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT),
          "the connect target's port is not the address's port");
    return 0;
}
