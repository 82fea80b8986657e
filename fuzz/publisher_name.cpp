// The publisher query on texts of third-party add-ons (manufacturer and creator texts of their
// manifests) and the names of the model database: the input is the name, a NUL, then the text.
// The query takes linear time whatever the two hold, and for plain words it is the search for
// the name in the text ignoring case.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "models/model_database.h"
#include "models/publisher_queries.h"
#include "support/fuzz_support.h"

namespace {

bool lf_isPlain(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' '; });
}

std::string lf_lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Groups as in the sample database.
    static const bool ready = [] {
        zeb::publisherGroups = {{"parvolan", "Parvolan"},
                                {"Northwind Airports", "NorthwindAirports", "northwind"},
                                {"Sample Scenery", "SampleScenery"},
                                {"Cloudline Design", "cloudline"}};
        return true;
    }();
    (void)ready;
    const std::string input(dvtn_fuzz::asText(data, size));
    const auto nul = input.find('\0');
    const std::string name = input.substr(0, nul);
    const std::string text = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    const bool matches = zeb::gf_publisherNameMatches(text, name);
    if (lf_isPlain(name) && lf_isPlain(text))
        dvtn_fuzz::check(matches == (lf_lower(text).find(lf_lower(name)) != std::string::npos),
                         "a plain name is not matched as the search for it");
    (void)zeb::gf_publisherOf(text);
    return 0;
}
