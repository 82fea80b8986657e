#pragma once
// The traffic manager in a test: a small model database and livery index (DLH B738, BAW A320,
// a light C172 livery, an EC35), an empty traffic state at tick 0, no simulator connection
// (requests made outside the link thread send nothing), and records built in one call.
#include <mutex>
#include <string>

#include "feed/traffic_reader.h"
#include "models/livery_test_support.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/traffic_reset.h"

namespace dvtn_test {

class TrafficTest : public LiveryTest {
  protected:
    void SetUp() override {
        LiveryTest::SetUp();
        build({liv("DLH", "B738", "Boeing 737-800 Lufthansa"), liv("BAW", "A320", "Airbus A320 British Airways"),
               liv("PVT", "C172", "Cessna 172 White"), liv("PVT", "EC35", "EC135 Police")});
        zeb::gf_resetTraffic();
        zeb::aiTick.store(0);
        zeb::userAc = {};
        zeb::userOnGround.store(false);
        zeb::MAX_LIVE.value = -1;
        zeb::GUID_CHANGES.value = true;
        zeb::LOG.value = true;
        std::lock_guard lock(zeb::simConnectMutex);
        zeb::clientEventQueue.clear();
        zeb::createQueue.clear();
        zeb::removeQueue.clear();
    }

    // An airborne report (altitude 0: on the ground) due at dueTick.
    static zeb::TrafficRecord record(std::uint32_t hexid, const std::string& callsign, double stamp, double lat,
                                     double lon, double altitude = 12000, double groundSpeed = 300,
                                     std::int32_t dueTick = 3000, const std::string& type = "B738") {
        zeb::TrafficRecord r;
        r.hexid = hexid;
        r.callsign = callsign;
        r.type = type;
        r.registration = "D-A" + callsign.substr(0, 3);
        r.origin = "FRA";
        r.destination = "LHR";
        r.timeStamp = stamp;
        r.pos.lat = lat;
        r.pos.lon = lon;
        r.pos.altitude = altitude;
        r.pos.airborne = altitude != 0;
        r.pos.groundSpeed = groundSpeed;
        r.pos.tas = groundSpeed;
        r.pos.track = 90;
        r.pos.dueTick = dueTick;
        return r;
    }
    static void queue(const zeb::TrafficRecord& r) {
        std::lock_guard lock(zeb::trafficQueueMutex);
        zeb::trafficQueue.push_back(r);
    }
    static std::vector<zeb::ClientEventCmd> events() {
        std::lock_guard lock(zeb::simConnectMutex);
        return zeb::clientEventQueue;
    }
    static void clearEvents() {
        std::lock_guard lock(zeb::simConnectMutex);
        zeb::clientEventQueue.clear();
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i)
            zeb::gf_updateAI();
    }
};

}  // namespace dvtn_test
