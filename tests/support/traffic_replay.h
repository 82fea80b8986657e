#pragma once
// The traffic manager's closed loop in stepped time: the sample traffic file's lines go to the
// real traffic reader when their time has come, the traffic manager ticks, the embedded
// simulator moves 10 ms, and the simulator link handles its messages on this thread through its
// own handlers (no link thread, so no busy mutex drops positions at random). The replay notes
// each AI object with its record every tick and checks what must always hold.
//
// Set-up: the sample model database, one livery per type of the sample (titles the simulator
// knows), the user aircraft at Frankfurt, Frankfurt as the park airport (ground reports need
// one), the parking clocks fed from replay time. A transform of the lines makes faulted replays;
// a ReplaySetup replays another traffic file (the motion scenarios of tests/data/motion) with its
// own user position, park airport and QNH. The motion checks (support/motion_checks.h) look at
// every AI object every tick.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "feed/traffic_reader.h"
#include "feed/weather_reader.h"
#include "models/liveries_internal.h"
#include "models/livery_index.h"
#include "models/model_database.h"
#include "platform/sim/embedded_sim.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_link_internal.h"
#include "simlink/sim_queues.h"
#include "support/motion_checks.h"
#include "support/test_folder.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/stand_services.h"
#include "traffic/traffic_manager_calls.h"
#include "traffic/traffic_reset.h"

namespace dvtn_test {

// The comma fields of one sample line (field 0 is "RTTFC").
inline std::vector<std::string> replayFields(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, ',');)
        f.push_back(part);
    return f;
}
inline std::string replayLine(const std::vector<std::string>& f) {
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i)
        line += (i ? "," : "") + f[i];
    return line;
}

// What the replay saw of one hexid.
struct ReplayTrack {
    std::int32_t firstCreateQueued = -1;  // tick
    std::int32_t firstInSim = -1;
    std::int32_t lastSeen = -1;  // last tick with an object
    std::int32_t lastDue = -1;   // due tick of its last report taken
    bool removed = false;        // had an object, then none
    zeb::GeoPos lastPos;
    // The road into the simulator of its latest object: buffered, queued, the object id known,
    // the light toggles seen on the object, then configured (InSim).
    std::int32_t firstBuffered = -1;
    std::uint32_t objectId = 0;
    std::int32_t objectTick = -1;
    std::int64_t lights = 0;
    std::vector<std::int32_t> lightToggles;
    bool configured = false;
    int configuredCount = 0;  // creations that reached InSim
};

// What a replay runs on.
struct ReplaySetup {
    std::filesystem::path file = sourceDir() / "data" / "sample_traffic.txt";
    double userLat = 50.0379, userLon = 8.5622;
    bool parkAirport = true;  // Frankfurt is the park airport
    int qnh = 1013;
    int maxHoldingMinutes = 20;
    MotionCheckSet checks;
    MotionBounds bounds;
    // Called once for each record when it first runs in the simulator (a test sets up what the
    // record needs there, such as the stand of a parked aircraft).
    std::function<void(zeb::LiveAc&)> onInSim;
};

class TrafficReplay {
  public:
    // The farthest an object may move from one tick to the next while the pose takes each report
    // as it comes due: a minute between two reports at 600 kt (a broken report lies far beyond).
    static constexpr double kMaxStepNm = 10.0;
    static constexpr double kFrankfurtLat = 50.0379, kFrankfurtLon = 8.5622;
    using Transform = std::function<std::vector<std::string>(std::vector<std::string>)>;

    // Reads the sample (through the transform) and sets everything up.
    explicit TrafficReplay(const Transform& transform = {}) : TrafficReplay(ReplaySetup{}, transform) {}
    explicit TrafficReplay(ReplaySetup setup, const Transform& transform = {})
        : setup_(std::move(setup)), motion_(setup_.checks, setup_.bounds) {
        std::ifstream in(setup_.file);
        if (!in)
            failures.push_back("no traffic file " + setup_.file.string());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        if (transform)
            lines = transform(std::move(lines));
        for (const std::string& l : lines) {
            const auto f = replayFields(l);
            double stamp = 0;
            if (f.size() > 14)
                stamp = std::strtod(f[14].c_str(), nullptr);
            lines_.push_back({std::isfinite(stamp) ? stamp : 0, l});
            if (f.size() > 14 && !transform)
                motion_.addFeed(static_cast<std::uint32_t>(std::strtoul(f[1].c_str(), nullptr, 10)),
                                {stamp, std::strtod(f[2].c_str(), nullptr), std::strtod(f[3].c_str(), nullptr),
                                 std::strtod(f[8].c_str(), nullptr), f[6] == "1"});
        }
        std::stable_sort(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (!lines_.empty())
            t0_ = lines_.front().first;
        setUp();
    }
    ~TrafficReplay() {
        std::lock_guard lock(zeb::simConnectMutex);
        if (handle_ != 0)
            zeb::gf_simClose(handle_);
        zeb::simConnectHandle = 0;
    }

    // Runs until the given tick (counting from the start of the replay).
    void runUntil(std::int32_t endTick) {
        while (tick_ < endTick)
            step();
    }
    std::int32_t tick() const { return tick_; }
    std::int32_t sampleEndTick() const {
        return lines_.empty() ? 0 : static_cast<std::int32_t>((lines_.back().first - t0_) * 100) + 1;
    }
    const std::map<std::uint32_t, ReplayTrack>& tracks() const { return tracks_; }
    // The motion checks' findings and what they saw, after finishMotion().
    const MotionChecks& motion() const { return motion_; }
    void finishMotion() { motion_.finish(tick_); }
    // A hash of every pose sent so far, for the comparison of two runs.
    std::uint64_t poseHash() const { return poseHash_; }
    std::size_t maxObjects() const { return maxObjects_; }
    std::vector<std::string> failures;  // broken invariants, with their tick

  private:
    void setUp() {
        using namespace zeb;
        std::filesystem::create_directories("input");
        DOWNLOAD_SERVER.value = "file://" + (sourceDir() / "data" / "server").string() + "/";
        // Once per process: the database does not change between replays.
        static const bool dbaseRead = gf_readDbase();
        (void)dbaseRead;
        RANDOM.value = false;
        MATCHING_DEPTH.value = 4;
        LOG.value = false;
        std::set<std::string> types;
        for (const auto& [stamp, line] : lines_) {
            const auto f = replayFields(line);
            if (f.size() > 10 && gf_isValidModel(f[10]))
                types.insert(f[10]);
        }
        std::vector<LiveryData> liveries;
        std::set<std::string> titles;
        for (const std::string& t : types) {
            liveries.push_back({"ZZZ", t, "Replay " + t, "", 0, false});
            titles.insert("Replay " + t);
        }
        std::stable_sort(liveries.begin(), liveries.end());
        gf_clearLiveryTables();
        // The index switches off the kinds without liveries; a replay before this one may have.
        LIGHT_AIRCRAFT.value = HELICOPTERS.value = HIGH_PERF_AIRCRAFT.value = true;
        scannedLiveries = std::move(liveries);
        lf_buildLiveryIndex();
        scannedLiveries.clear();

        EmbeddedSimConfig c;
        c.knownTitles = titles;
        c.terrainElevationFt = 364;
        c.frameRate = 100;
        c.recordCalls = false;
        c.user.latitude = setup_.userLat;
        c.user.longitude = setup_.userLon;
        c.user.altitudeFt = 5000;
        c.user.onGround = false;
        c.user.title = "User Jet";
        c.user.atcModel = "A320";
        gf_embeddedSim().configure(c);

        gf_resetTraffic();
        gf_reserveTrafficTables();
        gf_installTrafficManagerCalls();
        gf_initSimQueues();
        aiTick.store(0);
        userAc = {};
        userAc.latitude = setup_.userLat;
        userAc.longitude = setup_.userLon;
        userAc.altitude = 5000;
        userAc.altAboveGround = 4636;
        MAX_LIVE.value = -1;
        lateralRangeNm = 40.0;
        lateralRangeMetres = 74080;
        parkAirport = {};
        if (setup_.parkAirport) {
            parkAirport.code = "EDDF";
            parkAirport.iata = "FRA";
            parkAirport.lat = kFrankfurtLat;
            parkAirport.lon = kFrankfurtLon;
            parkAirport.alt = 364;
            trafficReader.setParkAirport("EDDF", {kFrankfurtLat, kFrankfurtLon});
        }
        trafficReader.referencePos.store({setup_.userLat, setup_.userLon});
        qnhHpa.store(setup_.qnh);
        MAX_HOLDING_MINUTES.value = setup_.maxHoldingMinutes;
        motion_.setTerrain(c.terrainElevationFt);
        motion_.setMaxHoldingMinutes(setup_.maxHoldingMinutes);
        {
            std::lock_guard lock(trafficQueueMutex);
            trafficQueue.clear();
            acceptTrafficFlag = true;
        }
        replayNow = t0_;
        parkedClock = [] { return static_cast<std::int64_t>(replayNow * 1e7); };
        daySlotClock = [] { return gf_daySlotAt(static_cast<std::int64_t>(replayNow)); };

        SimHandle h = 0;
        if (!gf_simSucceeded(gf_simOpen(h, simClientName, 0))) {
            failures.push_back("the embedded simulator did not open");
            return;
        }
        {
            std::lock_guard lock(simConnectMutex);
            simConnectHandle = h;
        }
        handle_ = h;
        lf_setupSimConnect();
        dispatch();
    }

    void dispatch() {
        for (int i = 0; i < 20 && handle_ != 0; ++i) {
            zeb::gf_simCallDispatch(handle_, zeb::lf_simDispatch, nullptr);
            if (zeb::gf_embeddedSim().idle())
                break;
        }
    }

    void step() {
        using namespace zeb;
        replayNow = t0_ + tick_ / 100.0;
        while (next_ < lines_.size() && lines_[next_].first <= replayNow) {
            const std::string& line = lines_[next_++].second;
            trafficReader.message = line;
            trafficReader.onMessage();
        }
        try {
            gf_updateAI();
        } catch (const std::exception& e) {
            failures.push_back(fmt(tick_, std::string("gf_updateAI threw: ") + e.what()));
        }
        gf_embeddedSim().advance(10);
        dispatch();
        observe();
        ++tick_;
    }

    static std::string fmt(std::int32_t tick, const std::string& text) {
        return "tick " + std::to_string(tick) + ": " + text;
    }

    void observe() {
        using namespace zeb;
        const std::vector<EmbeddedObject> objects = gf_embeddedSim().aiObjects();
        maxObjects_ = std::max(maxObjects_, objects.size());
        if (setup_.onInSim)
            for (LiveAc& ac : liveAcs)
                if (ac.simState == SimState::InSim && inSim_.insert(ac.hexid).second)
                    setup_.onInSim(ac);
        motion_.observe(tick_, replayNow - 30.0, objects);
        std::set<std::uint32_t> present;
        std::map<std::uint32_t, std::int64_t> lights;
        for (const EmbeddedObject& o : objects) {
            present.insert(o.objectId);
            lights[o.objectId] = o.lightStates;
            const LiveAc* ac = gf_findLiveByObjectId(o.objectId);
            if (!ac) {
                // Made for a record that has no object id yet, or left its record already.
                continue;
            }
            if (!std::isfinite(o.latitude) || !std::isfinite(o.longitude) || !std::isfinite(o.altitudeFt) ||
                !std::isfinite(o.headingRad))
                failures.push_back(fmt(tick_, "pose not finite for " + ac->callsign));
            ReplayTrack& t = tracks_[ac->hexid];
            const GeoPos here{o.latitude, o.longitude};
            if (t.lastSeen == tick_ - 1 && gf_distanceNm(t.lastPos, here) > kMaxStepNm)
                failures.push_back(
                    fmt(tick_, ac->callsign + " jumped " + std::to_string(gf_distanceNm(t.lastPos, here)) + " nm"));
            t.lastPos = here;
            t.lastSeen = tick_;
            const std::uint64_t v = static_cast<std::uint64_t>(ac->hexid) * 1000003u ^
                                    static_cast<std::uint64_t>(std::llround(o.latitude * 1e6)) * 7919u ^
                                    static_cast<std::uint64_t>(std::llround(o.longitude * 1e6)) * 104729u ^
                                    static_cast<std::uint64_t>(std::llround(o.altitudeFt));
            poseHash_ = poseHash_ * 31 + v;
        }
        std::set<std::uint32_t> hexids;
        for (const LiveAc& ac : liveAcs) {
            if (!hexids.insert(ac.hexid).second)
                failures.push_back(fmt(tick_, "two records for hexid " + std::to_string(ac.hexid)));
            ReplayTrack& t = tracks_[ac.hexid];
            if (ac.simState == SimState::Buffered && t.firstBuffered < 0)
                t.firstBuffered = tick_;
            if (ac.simState == SimState::CreateQueued && t.firstCreateQueued < 0)
                t.firstCreateQueued = tick_;
            checkCreationRoad(ac, t, lights);
            if (ac.simState == SimState::InSim) {
                if (t.firstInSim < 0) {
                    t.firstInSim = tick_;
                    if (t.firstCreateQueued < 0)
                        failures.push_back(fmt(tick_, ac.callsign + " in the simulator without a creation"));
                    else if (tick_ - t.firstCreateQueued < 200)
                        failures.push_back(fmt(tick_, ac.callsign + " driven before its 200 ticks"));
                }
                if (ac.objectId != 0 && !present.contains(ac.objectId) && tick_ > t.firstInSim + 5)
                    failures.push_back(fmt(tick_, ac.callsign + " in the simulator without an object"));
            }
            if (!ac.reports.empty() && ac.holdCount == 0)  // the reports of its track, not extrapolated ones
                t.lastDue = ac.reports.back().dueTick;
        }
        for (auto& [hexid, t] : tracks_)
            if (t.lastSeen >= 0 && t.lastSeen < tick_ && !t.removed)
                t.removed = true;
    }

    // A new object gets its two light toggles at the 50th and 100th tick of its wait (the tick its
    // record learnt the object id is the first) and is configured and driven at the 201st.
    void checkCreationRoad(const zeb::LiveAc& ac, ReplayTrack& t, const std::map<std::uint32_t, std::int64_t>& lights) {
        using namespace zeb;
        if (ac.objectId != 0 && ac.objectId != t.objectId) {
            t.objectId = ac.objectId;
            t.objectTick = tick_;
            t.lightToggles.clear();
            t.configured = false;
            const auto it = lights.find(ac.objectId);
            t.lights = it == lights.end() ? 0 : it->second;
            if (t.firstBuffered < 0 || t.firstCreateQueued < t.firstBuffered)
                failures.push_back(fmt(tick_, ac.callsign + " got an object without being buffered and queued first"));
        }
        if (t.objectTick < 0)
            return;
        if (ac.simState == SimState::CreateQueued) {
            const auto it = lights.find(ac.objectId);
            if (it != lights.end() && it->second != t.lights) {
                t.lightToggles.push_back(tick_);
                t.lights = it->second;
            }
        }
        if (ac.simState == SimState::InSim && !t.configured) {
            t.configured = true;
            ++t.configuredCount;
            const std::vector<std::int32_t> wanted{t.objectTick + 49, t.objectTick + 99};
            if (t.lightToggles != wanted)
                failures.push_back(fmt(tick_, ac.callsign + " lights toggled " + std::to_string(t.lightToggles.size()) +
                                                  " times, not at ticks 50 and 100 of its wait"));
            if (tick_ != t.objectTick + 200)
                failures.push_back(fmt(tick_, ac.callsign + " configured " + std::to_string(tick_ - t.objectTick) +
                                                  " ticks after its object, not 200"));
        }
    }

    ReplaySetup setup_;
    MotionChecks motion_;
    std::set<std::uint32_t> inSim_;
    inline static double replayNow = 0;
    std::vector<std::pair<double, std::string>> lines_;
    std::size_t next_ = 0;
    double t0_ = 0;
    std::int32_t tick_ = 0;
    zeb::SimHandle handle_ = 0;
    std::map<std::uint32_t, ReplayTrack> tracks_;
    std::uint64_t poseHash_ = 0;
    std::size_t maxObjects_ = 0;
};

}  // namespace dvtn_test
