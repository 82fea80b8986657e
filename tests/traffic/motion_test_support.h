#pragma once
// One live aircraft in the simulator moved tick by tick as the traffic manager's tick moves it:
// its reports built in one call, its update run with the AI tick advancing after each one, and
// the client events it queued read back.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "models/model_database.h"
#include "traffic/traffic_test_support.h"

namespace dvtn_test {

class MotionTest : public TrafficTest {
  protected:
    // A report at that place; altitude 0 is on the ground.
    static zeb::PosReport rep(double lat, double lon, double altitude, double groundSpeed, std::int32_t dueTick,
                              double verticalSpeed = 0) {
        zeb::PosReport r;
        r.lat = lat;
        r.lon = lon;
        r.altitude = altitude;
        r.airborne = altitude != 0;
        r.groundSpeed = groundSpeed;
        r.tas = groundSpeed;
        r.track = 90;
        r.verticalSpeed = verticalSpeed;
        r.dueTick = dueTick;
        return r;
    }

    // A live aircraft in the simulator at its first report, in the live list.
    static zeb::LiveAc& aircraft(const std::vector<zeb::PosReport>& reports, std::int32_t category = zeb::catLarge,
                                 std::uint32_t hexid = 30001) {
        zeb::AcProfile p;
        p.callsign = "MOT" + std::to_string(hexid);
        p.type = "B738";
        p.opr = "DLH";
        p.registration = "D-M" + std::to_string(hexid);
        p.liveryTitle = "Boeing 737-800 Lufthansa";
        p.hexid = hexid;
        p.category = category;
        p.halfSpan = 0.0097;
        p.staticPitch = 0.01;
        p.rotationPitch = -0.13;
        p.climbPitch = -0.2;
        p.rotationTicks = 300;
        p.climbPitchTicks = 200;
        p.flareTicks = 300;
        p.touchdownTicks = 150;
        p.setLiveConstants();
        zeb::LiveAc a(reports.front(), std::move(p), 0);
        for (std::size_t i = 1; i < reports.size(); ++i)
            a.reports.push_back(reports[i]);
        a.simState = zeb::SimState::InSim;
        a.objectId = hexid - 29000;
        a.lat = reports.front().lat;
        a.lon = reports.front().lon;
        a.altitude = reports.front().altitude;
        a.onGround = !reports.front().airborne;
        a.motionState = a.onGround ? zeb::MotionState::Taxi : zeb::MotionState::Airborne;
        a.agl = a.onGround ? 0 : 2500;
        zeb::liveAcs.push_back(std::move(a));
        return zeb::liveAcs.back();
    }

    // n ticks of the aircraft's update, each followed by the check (when given).
    static void run(zeb::LiveAc& a, int n, const std::function<void(const zeb::LiveAc&)>& check = {}) {
        for (int i = 0; i < n && a.simState == zeb::SimState::InSim; ++i) {
            a.updateLiveAc();
            if (check)
                check(a);
            zeb::aiTick.store(zeb::gf_tickAdd(zeb::aiTick.load(), 1));
        }
    }

    // The client events queued for the object with that event id.
    static std::vector<std::uint32_t> eventData(zeb::ClientEventId id) {
        std::vector<std::uint32_t> data;
        for (const zeb::ClientEventCmd& e : events())
            if (e.eventId == static_cast<std::uint32_t>(id))
                data.push_back(e.data);
        return data;
    }

    bool logContains(const std::string& text) const {
        const std::vector<std::string> lines = readLines(folder.path() / "Log.txt");
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // The pose is one the simulator can take.
    static void expectSanePose(const zeb::LiveAc& a) {
        ASSERT_TRUE(std::isfinite(a.lat) && a.lat >= -90 && a.lat <= 90) << a.lat;
        ASSERT_TRUE(std::isfinite(a.lon) && a.lon >= -180 && a.lon <= 180) << a.lon;
        ASSERT_TRUE(std::isfinite(a.heading) && a.heading >= 0 && a.heading <= zeb::twoPi) << a.heading;
        ASSERT_TRUE(std::isfinite(a.pitch) && std::isfinite(a.bank) && std::isfinite(a.altitude));
    }
};

}  // namespace dvtn_test
