#pragma once
// Small text utilities shared by the parsers of the model database, the registration-code files
// and aircraft.cfg, the install detection and the traffic manager. Texts are UTF-8, treated as
// bytes.
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// The characters trimming removes: blank, tab, LF, CR.
inline constexpr std::string_view blankSet = " \t\n\r";

// The text without leading and trailing blanks.
std::string gf_trim(std::string_view text);
// The trimmed items between ';' (',') separators. An empty text gives no item; empty items
// inside or at the start stay; a separator at the very end adds no item.
std::vector<std::string> gf_splitSemicolon(const std::string& text);
std::vector<std::string> gf_splitComma(const std::string& text);
// The trimmed ',' items, sorted by byte value, without duplicates.
std::list<std::string> gf_splitCommaSet(const std::string& text);
// The text between the first two double quotes; the whole text when it has no quote; empty when
// there is no second quote or the two are adjacent.
std::string gf_quotedText(std::string_view text);
// Rewrites a comma list without blanks around its items ("a , b," becomes "a,b").
void gf_normaliseCommaList(std::string& text);
// a equals b with b's ASCII letters made capitals (pass the capital text as a, e.g. ".XML").
bool gf_equalsUpper(const std::string& a, std::string b);
// b is a followed by one '*'.
bool gf_isStarredName(const std::string& a, const std::string& b);
// The text for a log line: whole when it has at most maxBytes bytes, else its first maxBytes
// bytes (never half a UTF-8 character) followed by "... (N bytes)" with its whole length.
std::string gf_logExcerpt(std::string_view text, std::size_t maxBytes = 200);
// A name from the disk (a path, a folder or file name) as a log line or a report shows it: valid
// UTF-8 as it is, every control character written as an escape (\n, \r, \t, other C0 ones and DEL
// as \xNN, C1 ones as \uNNNN) and every byte that is no part of valid UTF-8 as \xNN, so the name
// stays on its line and the file stays UTF-8. A backslash stays as it is (the separator of Windows
// paths). For log and report texts only: data files keep the raw name.
std::string gf_escapeForLog(std::string_view text);
// value moved up or down, at random, by percent per cent of itself; unchanged for percent <= 0.
double gf_randomPercent(double value, double percent);

}  // namespace zeb
