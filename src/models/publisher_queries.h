#pragma once
// Queries of the airport parking data on the publisher and third party airport tables of the
// model database.
#include <string>

namespace zeb {

// True when the whole text matches ".*" + name + ".*" ignoring case, with the meaning the
// ECMAScript grammar gives it ('.' any one byte but a line end). The name is put into the
// pattern as it stands; an invalid pattern, or any failure of the expression, gives false. The
// expression is RE2's (linear time in the text, no recursion), so a text of any length is safe;
// a name that only backtracking expressions know (back-references, look-ahead) is invalid here.
bool gf_publisherNameMatches(const std::string& text, const std::string& name);

// The first name of the first publisher group one of whose names occurs in the text (byte for
// byte, or by gf_publisherNameMatches); "unknown" when none does.
std::string gf_publisherOf(const std::string& text);

// A test of one airport entry (ICAO code followed by a stand count, as EDDF250) of a third
// party publisher: false when the entry does not begin with the ICAO code; otherwise the
// number after the code goes into standCount and the result is true. When that number cannot
// be read, the failure is logged, standCount is left as it was, and the result is still true.
struct gf_matchArptEntry {
    gf_matchArptEntry(std::string publisher, std::string icao, int& standCount);
    bool operator()(const std::string& entry) const;

    std::string publisher;
    std::string icao;
    int& standCount;
};

}  // namespace zeb
