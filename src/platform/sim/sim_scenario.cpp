// The scenario file through which the running program configures the embedded simulator, and
// the titles of the aircraft.cfg files it takes as the containers an AI object can come from.
#include <cctype>
#include <ctime>
#include <fstream>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sim/embedded_sim.h"

namespace zeb {

namespace {

// Narrows the half-open range [b, e) from both ends, so a text of nothing but spaces ends with b
// equal to e and gives an empty string. The cast to unsigned char is needed because isspace is
// undefined for negative char values.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

// A missing file or key falls back to a default, but a file that is present and malformed throws a
// runtime_error naming the file, so a typing error is not mistaken for the defaults.
EmbeddedSimConfig gf_loadSimScenario(const std::filesystem::path& file) {
    nlohmann::json j = nlohmann::json::object();
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        try {
            j = nlohmann::json::parse(in);
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(file.string() + ": " + e.what());
        }
        // Valid JSON such as an array would parse, yet the keyed lookups below need an object.
        if (!j.is_object())
            throw std::runtime_error(file.string() + ": not a JSON object");
    }
    // Relative paths are anchored to the scenario's own folder. A bare file name has an empty
    // parent path, which leaves them relative to the working directory.
    const std::filesystem::path folder = file.empty() ? std::filesystem::current_path() : file.parent_path();
    try {
        // The generation supplies the base configuration, so it must come first: the assignments
        // below overwrite parts of it. The application name is replaced only when the file gives
        // one.
        EmbeddedSimConfig c = EmbeddedSimConfig::forGeneration(j.value("generation", 2020));
        if (j.contains("applicationName"))
            c.applicationName = j.at("applicationName").get<std::string>();
        c.frameRate = j.value("frameRate", 30.0f);
        c.terrainElevationFt = j.value("terrainElevationFt", 364.0);
        // Fixed for the running program; the scenario file has no key for these three.
        c.steppedTime = false;
        c.recordCalls = false;
        c.running = true;
        c.flightRunning = j.value("flightRunning", true);
        c.silent = j.value("silent", false);
        c.stateFile = folder / simStateFile;
        c.scenarioFile = file;
        c.zuluEpochStart = static_cast<std::int64_t>(std::time(nullptr));
        std::filesystem::path community = j.value("community", std::string("simulator/Community"));
        if (community.is_relative())
            community = folder / community;
        // The folder is scanned once, during loading, so a custom title reader has to be set
        // before this call.
        c.knownTitles = gf_scanSimTitles(community);
        // Without a scenario the user aircraft stands at Frankfurt, where the sample traffic flies.
        const nlohmann::json u = j.value("user", nlohmann::json::object());
        c.user.latitude = u.value("lat", 50.0459);
        c.user.longitude = u.value("lon", 8.5697);
        // Depends on the terrain elevation read above: with the default of 364 ft the aircraft is
        // placed at 370 ft.
        c.user.altitudeFt = u.value("altitudeFt", c.terrainElevationFt + 6);
        // The file gives degrees and the object holds radians: 250 becomes about 4.363.
        c.user.headingRad = u.value("headingDeg", 250.0) * std::numbers::pi / 180;
        c.user.groundSpeedKt = u.value("groundSpeedKt", 0.0);
        c.user.onGround = u.value("onGround", true);
        c.user.title = u.value("title", std::string("Embedded Airliner"));
        c.user.atcModel = u.value("atcModel", std::string("A320"));
        c.user.atcId = u.value("atcId", std::string("USER1"));
        c.user.lightStates = u.value("lights", 0);
        return c;
    } catch (const nlohmann::json::exception& e) {
        // Reached when a key exists with the wrong type, such as a text for frameRate; value()
        // uses its default only for an absent key.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

namespace {

std::mutex titleReaderMutex;  // guards titleReader; any thread
SimTitleReader titleReader;

// Adds the title of each [fltsim.N] section to the set and leaves titles already there in place. A
// file that cannot be opened yields no lines and so adds nothing.
void lf_plainCfgTitles(const std::filesystem::path& cfg, std::set<std::string>& titles) {
    std::ifstream in(cfg);
    std::string line;
    bool fltsim = false;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t.starts_with("//"))
            continue;
        if (t[0] == '[') {
            std::string sec = t;
            for (auto& ch : sec)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // Any other section header turns collecting off again, so a title key under [general]
            // is ignored.
            fltsim = sec.starts_with("[fltsim.");
            continue;
        }
        const auto eq = t.find('=');
        if (!fltsim || eq == std::string::npos)
            continue;
        std::string key = trim(std::string_view(t).substr(0, eq));
        for (auto& ch : key)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (key != "title")
            continue;
        std::string value = trim(std::string_view(t).substr(eq + 1));
        // Inside quotes a semicolon belongs to the title; without quotes it starts a comment. Thus
        // "Jet; blue" in quotes stays whole, while Jet ; blue gives Jet. A missing closing quote
        // takes the rest of the line.
        if (!value.empty() && value[0] == '"') {
            const auto end = value.find('"', 1);
            value = value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        } else if (const auto semi = value.find(';'); semi != std::string::npos) {
            value = trim(std::string_view(value).substr(0, semi));
        }
        if (!value.empty())
            titles.insert(value);
    }
}

}  // namespace

// An empty reader brings back the plain one. A scan already under way keeps the copy it took.
void gf_setSimTitleReader(SimTitleReader reader) {
    std::lock_guard lock(titleReaderMutex);
    titleReader = std::move(reader);
}

std::set<std::string> gf_scanSimTitles(const std::filesystem::path& folder) {
    std::set<std::string> titles;
    SimTitleReader reader;
    {
        std::lock_guard lock(titleReaderMutex);
        // The reader is copied under the lock and called after its release, so a long scan does
        // not block gf_setSimTitleReader and a reader may call it without deadlock.
        reader = titleReader ? titleReader : SimTitleReader(lf_plainCfgTitles);
    }
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return titles;
    // Stepping with increment(ec) instead of ++ keeps a file system error from throwing; the loop
    // ends and the titles found so far are returned.
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        for (auto& ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The name is compared in lower case, so Aircraft.CFG matches too. A directory of that
        // name is skipped.
        if (name != "aircraft.cfg" || !it->is_regular_file(ec))
            continue;
        reader(it->path(), titles);
    }
    return titles;
}

}  // namespace zeb
