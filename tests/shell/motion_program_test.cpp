// The real program and the RealTraffic stand-in in real time on two minutes of airborne traffic
// (tests/data/motion/airborne_two_minutes.txt): once a second the embedded simulator's state file
// shows every live AI aircraft near its own reports, 30 s behind the feed, above the ground and in the
// air.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "support/motion_checks.h"
#include "support/program_run.h"
#include "support/test_folder.h"

namespace {

using namespace std::chrono_literals;
using dvtn_test::FeedPoint;
using dvtn_test::ProgramRun;
using dvtn_test::TestFolder;

// One AI object of sim_state.txt.
struct StateObject {
    std::string callsign;
    double lat = 0, lon = 0, altFt = 0;
    bool air = false;
};

std::vector<StateObject> lf_readState(const std::filesystem::path& file) {
    std::vector<StateObject> out;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the simulator's own line
    while (std::getline(in, line)) {
        const auto q1 = line.find('"'), q2 = line.rfind('"');
        if (q1 == std::string::npos || q2 <= q1)
            continue;
        std::istringstream head(line.substr(0, q1));
        std::string id;
        StateObject o;
        head >> id >> o.callsign;
        if (id == "user" || o.callsign.ends_with('*'))
            continue;  // the user aircraft and the static parked aircraft (their ATC ids end with '*')
        std::istringstream rest(line.substr(q2 + 1));
        std::map<std::string, std::string> values;
        for (std::string key, value; rest >> key;) {
            if (key == "air" || key == "ground") {
                o.air = key == "air";
            } else if (key == "lat" || key == "lon" || key == "alt") {
                rest >> value;
                values[key] = value;
            }
        }
        o.lat = std::strtod(values["lat"].c_str(), nullptr);
        o.lon = std::strtod(values["lon"].c_str(), nullptr);
        o.altFt = std::strtod(values["alt"].c_str(), nullptr);
        out.push_back(o);
    }
    return out;
}

// The reports of the file by callsign (field 9), in time order.
std::map<std::string, std::vector<FeedPoint>> lf_readFeed(const std::filesystem::path& file, double& first) {
    std::map<std::string, std::vector<FeedPoint>> feed;
    std::ifstream in(file);
    first = -1;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, ',');)
            f.push_back(part);
        if (f.size() < 15)
            continue;
        const double stamp = std::strtod(f[14].c_str(), nullptr);
        if (first < 0)
            first = stamp;
        feed[f[9]].push_back({stamp, std::strtod(f[2].c_str(), nullptr), std::strtod(f[3].c_str(), nullptr),
                              std::strtod(f[8].c_str(), nullptr), f[6] == "1"});
    }
    return feed;
}

using MotionProgramTest = dvtn_test::FolderTest;

TEST_F(MotionProgramTest, TheProgramFliesAirborneTrafficAlongItsReports) {
    // Bounds: across the track as in the replay checks; along it the lead or lag limit (10 s) times
    // the speed plus the across bound, and 3 s more for the real-time clocks: the state file is
    // written once a simulator second and the stand-in's start is known to the test only roughly.
    constexpr double kAcrossMetres = 0.3 * 1852.0;
    constexpr double kAlongSeconds = 10.0 + 3.0;
    constexpr double kGroundFt = 364.0 + 9.0;  // terrain and the static CG height of every AI object
    const std::filesystem::path traffic = dvtn_test::sourceDir() / "tests/data/motion/airborne_two_minutes.txt";
    double first = 0;
    const auto feed = lf_readFeed(traffic, first);
    ASSERT_FALSE(feed.empty());
    double last = first;
    for (const auto& [cs, points] : feed)
        last = std::max(last, points.back().stamp);

    ProgramRun run(folder);
    // Liveries for the aircraft of the file besides the one the program folder comes with.
    for (const auto& [type, airline] : {std::pair{"B738", "TRA"}, {"B738", "RYR"}, {"A320", "AUA"}})
        folder.write(folder.path() / "sim/Community/user-aitraffic/SimObjects/Airplanes" /
                         (std::string(type) + airline) / "aircraft.cfg",
                     fmt::format("[General]\nicao_type_designator={}\n[fltsim.0]\ntitle=Replay {} {}\n"
                                 "icao_airline={}\n",
                                 type, type, airline, airline));
    run.rtOnThisPc();
    run.scenario("");
    run.standInTraffic = traffic;
    run.standInLoops = false;
    const auto standInStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.startStandIn());
    // The user stands at Frankfurt: the automatic range would show only the traffic low around it.
    ASSERT_TRUE(run.start({}, "<parameter name=\"AUTO_RANGE\" value=\"false\"/>\n"));
    ASSERT_TRUE(ProgramRun::waitForLog("Main loop running")) << TestFolder::read("Log.txt");

    std::set<std::string> seen;
    std::vector<std::string> faults;
    int checked = 0;
    auto fault = [&](const std::string& text) {
        if (faults.size() < 30)
            faults.push_back(text);
    };
    const auto end = standInStart + std::chrono::duration<double>(last - first + 30.0);
    for (auto next = std::chrono::steady_clock::now() + 1s; next < end; next += 1s) {
        std::this_thread::sleep_until(next);
        const double feedTime =
            first + std::chrono::duration<double>(std::chrono::steady_clock::now() - standInStart).count() - 30.0;
        for (const StateObject& o : lf_readState(folder.path() / "sim_state.txt")) {
            seen.insert(o.callsign);
            const std::string at = o.callsign + fmt::format(" at {:.0f} s: ", feedTime - first);
            if (!o.air || o.altFt < kGroundFt - 1.0)
                fault(at + fmt::format("{} at {:.0f} ft", o.air ? "air" : "on the ground", o.altFt));
            const auto it = feed.find(o.callsign);
            if (it == feed.end()) {
                fault(at + "not in the traffic file");
                continue;
            }
            const auto off = dvtn_test::trackOffset(it->second, feedTime, o.lat, o.lon, kAlongSeconds + 10.0);
            if (!off)
                continue;
            ++checked;
            if (off->acrossMetres > kAcrossMetres)
                fault(at + fmt::format("{:.0f} m across its track", off->acrossMetres));
            const double alongBound = kAlongSeconds * off->speedKt * 1852.0 / 3600.0 + kAcrossMetres;
            if (std::abs(off->alongMetres) > alongBound)
                fault(at + fmt::format("{:.0f} m along its track (bound {:.0f} m)", off->alongMetres, alongBound));
        }
    }
    // The program ends through its exit sequence, as when the user closes it.
    ASSERT_EQ(::kill(run.program.pid(), SIGTERM), 0);
    EXPECT_TRUE(run.program.waitFor(10s));
    EXPECT_EQ(run.program.wait(), 0);
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    std::printf("%zu aircraft seen, %d positions checked\n", seen.size(), checked);
    EXPECT_GE(seen.size(), 4u) << TestFolder::read("Log.txt");
    EXPECT_GE(checked, 200);
}

}  // namespace
