// The scenario file through which the running program configures the embedded simulator.
#include <ctime>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/sim/embedded_sim.h"

namespace zeb {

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
        if (!j.is_object())
            throw std::runtime_error(file.string() + ": not a JSON object");
    }
    const std::filesystem::path folder = file.empty() ? std::filesystem::current_path() : file.parent_path();
    try {
        EmbeddedSimConfig c = EmbeddedSimConfig::forGeneration(j.value("generation", 2020));
        if (j.contains("applicationName"))
            c.applicationName = j.at("applicationName").get<std::string>();
        c.frameRate = j.value("frameRate", 30.0f);
        c.terrainElevationFt = j.value("terrainElevationFt", 364.0);
        c.steppedTime = false;
        c.recordCalls = false;
        c.running = true;
        c.flightRunning = j.value("flightRunning", true);
        c.stateFile = folder / SIM_STATE_FILE;
        c.scenarioFile = file;
        c.zuluEpochStart = static_cast<std::int64_t>(std::time(nullptr));
        std::filesystem::path community = j.value("community", std::string("simulator/Community"));
        if (community.is_relative())
            community = folder / community;
        c.knownTitles = gf_scanSimTitles(community);
        // Without a scenario the user aircraft stands at Frankfurt, where the sample traffic flies.
        const nlohmann::json u = j.value("user", nlohmann::json::object());
        c.user.latitude = u.value("lat", 50.0459);
        c.user.longitude = u.value("lon", 8.5697);
        c.user.altitudeFt = u.value("altitudeFt", c.terrainElevationFt + 6);
        c.user.headingRad = u.value("headingDeg", 250.0) * std::numbers::pi / 180;
        c.user.groundSpeedKt = u.value("groundSpeedKt", 0.0);
        c.user.onGround = u.value("onGround", true);
        c.user.title = u.value("title", std::string("Embedded Airliner"));
        c.user.atcModel = u.value("atcModel", std::string("A320"));
        c.user.atcId = u.value("atcId", std::string("USER1"));
        c.user.lightStates = u.value("lights", 0);
        return c;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

}  // namespace zeb
