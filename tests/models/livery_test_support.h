#pragma once
// A small model database and livery lists for the tests of the livery index and matcher: a test
// folder with the settings folder and Log.txt, the download server pointed at an empty mirror
// folder (no VAV-regcodes.zip unless a test writes one), and helpers that build the index.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/config_params.h"
#include "models/liveries_internal.h"
#include "models/model_database.h"
#include "support/settings_fixture.h"

namespace dvtn_test {

inline zeb::LiveryData liv(std::string airline, std::string type, std::string title, bool cargo = false,
                           std::string atcId = "") {
    return {std::move(airline), std::move(type), std::move(title), std::move(atcId), 0, cargo};
}

// Types: A319/A320/A321, B737/B738 large; B744/B77W heavy; C25A buzjet; EC35/H135 rotorcraft;
// F16 high performance; anything else (C172, PA28) light.
inline void setUpModelDatabase() {
    zeb::largeModels = {"A319", "A320", "A321", "B737", "B738"};
    zeb::heavyModels = {"B744", "B77W"};
    zeb::buzjetModels = {"C25A"};
    zeb::rotorcraftModels = {"EC35", "H135"};
    zeb::highPerfModels = {"F16"};
    zeb::validModels = {"A319", "A320", "A321", "B737", "B738", "B744", "B77W",
                        "C25A", "EC35", "H135", "F16",  "C172", "PA28"};
    zeb::similarGroups = {{"A319", "A320", "A321"}, {"B737", "B738"}, {"C172", "PA28"}, {"EC35", "H135"}};
}

class LiveryTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        std::filesystem::create_directories(folder.path() / "server");
        std::filesystem::create_directories(folder.path() / "input");
        zeb::DOWNLOAD_SERVER.value = "file://" + (folder.path() / "server").string() + "/";
        zeb::RANDOM.value = false;
        zeb::LOG.value = true;
        zeb::MATCHING_DEPTH.value = 4;
        setUpModelDatabase();
    }
    // Builds the index as the start-up does from a list read from LiveriesScanned.xml.
    static void build(std::vector<zeb::LiveryData> liveries) {
        std::stable_sort(liveries.begin(), liveries.end());
        zeb::scannedLiveries = std::move(liveries);
        zeb::lf_buildLiveryIndex();
        zeb::scannedLiveries.clear();
    }
    // The log lines from the first one holding the text on.
    std::vector<std::string> logFrom(const std::string& text) const {
        std::vector<std::string> lines = readLines(folder.path() / "Log.txt");
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(text) != std::string::npos; });
        return {it, lines.end()};
    }
    bool logHas(const std::string& line) const {
        const std::vector<std::string> lines = readLines(folder.path() / "Log.txt");
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}  // namespace dvtn_test
