#pragma once
// A program folder with the airport folders in place, Log.txt open and a park airport set, and
// builders of park file texts.
#include <algorithm>
#include <filesystem>
#include <string>

#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/folders.h"
#include "support/logged_folder_test.h"

namespace dvtn_test {

inline constexpr char meta[] =
    "<meta><info name=\"author\" value=\"Dorvantine\"/><info name=\"version\" value=\"10.9.8\"/>"
    "<info name=\"date\" value=\"Dec 26, 2026\"/></meta>\n";

// A park file: the meta block, <parameters> with the given elements, <parkpositions> with the
// given stands.
inline std::string apfText(const std::string& parameters, const std::string& parkpositions) {
    return std::string("<?xml version=\"1.0\"?>\n") + meta + "<parameters>" + parameters + "</parameters>\n" +
           "<parkpositions>" + parkpositions + "</parkpositions>\n";
}

inline std::string param(const std::string& name, const std::string& value) {
    return "<parameter name=\"" + name + "\" value=\"" + value + "\"/>";
}

class ApfTest : public LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        for (const auto& f : {zeb::learnedStockFolder(), zeb::learnedParvolanFolder(), zeb::learnedThirdpartyFolder(),
                              zeb::myThirdpartyFolder(), zeb::myParvolanFolder()})
            std::filesystem::create_directories(f);
        zeb::parkAirport = {"EDDF", "FRA", 50.0333, 8.5706, 364};
    }
    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    const zeb::Stand* stand(const std::string& id) const {
        for (const zeb::Stand& s : zeb::standList)
            if (s.id == id)
                return &s;
        return nullptr;
    }
};

}  // namespace dvtn_test
