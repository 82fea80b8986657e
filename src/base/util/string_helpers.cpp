/*
 * Cuts, compares and escapes texts byte by byte. The three splitters share one template that trims
 * each item through gf_trim, and gf_normaliseCommaList joins such items again. The log helpers
 * respect UTF-8 character borders, so what they shorten or escape does not break a character in
 * two. Apart from the random draw in gf_randomPercent, results depend only on the arguments.
 */
#include "base/util/string_helpers.h"

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "base/folders.h"

namespace zeb {

namespace {
template <typename Container>
void lf_split(const std::string& text, char separator, Container& items) {
    std::istringstream in(text);
    std::string item;
    // getline fails once nothing is left to extract, so "a,,b," gives "a", "" and "b" but no
    // fourth item. An item of blanks only is trimmed to an empty one and still added.
    while (std::getline(in, item, separator))
        items.push_back(gf_trim(item));
}
}  // namespace

std::string gf_trim(std::string_view text) {
    const auto first = text.find_first_not_of(blankSet);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blankSet);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> gf_splitSemicolon(const std::string& text) {
    std::vector<std::string> items;
    items.reserve(16);
    lf_split(text, ';', items);
    return items;
}

std::vector<std::string> gf_splitComma(const std::string& text) {
    std::vector<std::string> items;
    items.reserve(24);
    lf_split(text, ',', items);
    return items;
}

std::list<std::string> gf_splitCommaSet(const std::string& text) {
    std::list<std::string> items;
    lf_split(text, ',', items);
    // unique drops only equal neighbours, so the list must be sorted first.
    items.sort();
    items.unique();
    return items;
}

std::string gf_quotedText(std::string_view text) {
    std::string result;
    result.reserve(256);
    if (text.empty())
        return result;
    const auto first = text.find('"');
    if (first == std::string_view::npos)
        return result.assign(text);
    // A single quote as the last character has nothing after it, so the result is empty, not the
    // whole text.
    if (first + 1 >= text.size())
        return result;
    const auto second = text.find('"', first + 1);
    if (second == std::string_view::npos || second == first + 1)
        return result;
    // For x "ab" y the quotes are at 2 and 5, so two characters are taken from position 3.
    return result.assign(text.substr(first + 1, second - first - 1));
}

void gf_normaliseCommaList(std::string& text) {
    // A text without blanks is left exactly as it is, a trailing comma included; only the path
    // below drops that comma.
    if (text.empty() || text.find_first_of(blankSet) == std::string::npos)
        return;
    std::string joined;
    for (const auto& item : gf_splitComma(text)) {
        joined += item;
        joined += ',';
    }
    if (!joined.empty())
        joined.pop_back();
    text = joined;
}

bool gf_equalsUpper(const std::string& a, std::string b) {
    // b is a copy, so the caller's text stays unchanged. Only a to z are raised, which leaves the
    // bytes of UTF-8 characters alone; a small letter in a can never match.
    for (char& c : b)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return a == b;
}

bool gf_isStarredName(const std::string& a, const std::string& b) {
    // The size test comes first: it guarantees that b has a last character, which back() needs.
    return b.size() == a.size() + 1 && b.back() == '*' && b.compare(0, a.size(), a) == 0;
}

double gf_randomPercent(double value, double percent) {
    // The draw is made whatever percent is, so the sequence of draws does not depend on it.
    const double sign = (threadRng()() & 1u) == 0 ? 1.0 : -1.0;
    // With value 200 and percent 10, d is 20 and the result 180 or 220.
    const double d = percent > 0 ? value * percent / 100.0 : 0.0;
    return value + sign * d;
}

std::string gf_logExcerpt(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t cut = maxBytes;
    // text[cut] is the first byte left out, and it exists because the text is longer than
    // maxBytes. With a limit of 4 and the bytes 61 62 63 C3 A9, the cut moves from A9 back to C3,
    // so three bytes stay.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;  // text[cut] continues a character: the whole character stays out
    return fmt::format("{}... ({} bytes)", text.substr(0, cut), text.size());
}

namespace {

// The length of the valid UTF-8 character of two or more bytes at the start of text; 0 when it
// is none (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t lf_utf8Length(std::string_view text) {
    // Reading past the end gives 0, which is no continuation byte, so a character cut short fails
    // the checks below without a length test.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(0);
    const auto continues = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate.
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return byte(1) >= low && byte(1) <= high && continues(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return byte(1) >= low && byte(1) <= high && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string gf_escapeForLog(std::string_view text) {
    // Bytes from 0x80 up fail this test whether char is signed (they are negative) or unsigned
    // (they exceed 0x7F).
    const auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
    if (std::all_of(text.begin(), text.end(), plain))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (plain(c)) {
            out += c;
            ++i;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++i;
        } else if (byte < 0x80) {
            out += fmt::format("\\x{:02X}", byte);
            ++i;
        } else if (const std::size_t n = lf_utf8Length(text.substr(i)); n == 0) {
            out += fmt::format("\\x{:02X}", byte);
            // Only the bad byte is skipped, so the next one is judged afresh: E2 41 becomes \xE2
            // followed by A.
            ++i;
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[i + 1]));  // C1 control
            i += 2;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace zeb
