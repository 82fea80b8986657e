/*
 * Fills the planner's global state with a small airport that a test fully controls. airport()
 * turns TestStand rows into numbered stands and swaps them into standList. staticAt() and
 * liveParkedAt() then look a stand up by id and put an aircraft on it, so they need airport() to
 * have run first. resetStatics() runs before and after a test, and a test that tries several
 * airports calls it between them. Plan entries carry stand numbers that start at 1, which
 * planStands() turns back into ids.
 */
#pragma once
// The static parking in a test: the traffic test's model database and liveries, a stand list
// built in one call (stands on a line running east, numbered and with their neighbours), options
// written in one call, and the week slot and parking clock under the test's control.
#include <string>
#include <vector>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/run_clock.h"
#include "base/window_status.h"
#include "models/model_database.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"
#include "traffic/static_plan_index.h"
#include "traffic/traffic_intake.h"
#include "traffic_test_support.h"

namespace dvtn_test {

// Half-hours count from midnight, so slot 20 is 10:00 to 10:30, and days run from 1 for Monday to
// 7 for Sunday. The serial is left alone here, because airport() numbers the options of each
// stand.
inline zeb::ParkPosOption parkOption(const std::string& airline, const std::string& type, const std::string& cs1,
                                     const std::string& cs2, std::uint32_t day, std::initializer_list<int> slots,
                                     std::uint32_t real = 1, const std::string& registration = "") {
    zeb::ParkPosOption o;
    o.airline = airline;
    o.type = type;
    o.callsign1 = cs1;
    o.callsign2 = cs2;
    o.registration = registration;
    o.day = day;
    o.real = real;
    for (int s : slots)
        o.halfHours.set(static_cast<std::size_t>(s));
    return o;
}

// One stand of a test airport: its id, metres east of the first, radius and options.
struct TestStand {
    std::string id;
    double east = 0;
    std::vector<zeb::ParkPosOption> options = {};
    // Two stands of 20 m radius overlap when 30 m apart but not when 100 m apart; the neighbour
    // cases in the tests are built on these distances.
    double radius = 20;
    bool heli = false;
};

class StaticParkingTest : public TrafficTest {
  protected:
    static constexpr double kLat = 50.0, kLon = 8.0;
    // 60 nautical miles of 1852 m make 111120 m per degree on the equator, and about 71427 m at 50
    // degrees north. A stand 100 m east therefore lies 0.0014 degrees further along.
    static constexpr double kMetresPerDegreeLon = 111120.0 * 0.6427876096865394;  // cos 50 degrees

    void SetUp() override {
        TrafficTest::SetUp();
        zeb::halfWingspans = {{"B738", 17.9 * zeb::nmPerMetre},
                              {"A320", 17.05 * zeb::nmPerMetre},
                              {"B744", 32.3 * zeb::nmPerMetre},
                              {"C172", 5.5 * zeb::nmPerMetre}};
        resetStatics();
    }
    void TearDown() override {
        resetStatics();
        TrafficTest::TearDown();
    }
    // The planner keeps its state in globals, so whatever is left out here carries over into the
    // next test or case. staticAcs is left out: a test that resets within its own body must clear
    // that list itself if earlier statics are not to count.
    static void resetStatics() {
        using namespace zeb;
        staticPlan.clear();
        liveStayers.clear();
        keptStatics.clear();
        staticRemovals.clear();
        staticHexCounter = 0;
        recentLiveCallsigns.clear();
        activeReservedStand.clear();
        realFitWindow = 0;
        softFitWindow = -1;
        staticPlanWalks = false;
        currentDaySlot.store({3, 20});
        // The last half-hour the window may reach back, counted from 0: 47 allows 48 half-hours,
        // which the log shows as 24 hours.
        MAX_FIT.value = 47;
        WEEK.value = false;
        HELICOPTERS.value = false;
        PARK_SOFT.value = false;
        PARK_FAKE.value = false;
        INITIAL_LOAD_ONLY.value = false;
        CUSTOM_PARKING_PERCENTAGE.value = -1;
        CUSTOM_MAX_PARK.value = -1;
        parking_percentage.value = 30;
        staticParkingBusy.store(false);
        RANDOM.value = false;
        // The clock counts in units of 100 ns, 600'000'000 to the minute. This start value is
        // about 1666 minutes, so an aircraft parked for less than that still gets a positive
        // parking time.
        clock = 1'000'000'000'000;
        parkedClock = [] { return clock; };
        lastWantedStatics = 0;
        // The list and its version change under one lock, in airport() as well, so that a reader
        // holding the mutex sees a matching pair.
        std::lock_guard lock(standListMutex);
        standList.clear();
        ++standListVersion;
    }
    // Numbers the stands 1..n, every option with serials 1, 2, ... and finds the neighbours.
    static void airport(const std::vector<TestStand>& stands) {
        using namespace zeb;
        std::vector<Stand> list;
        for (const TestStand& t : stands) {
            std::vector<ParkPosOption> options = t.options;
            std::int32_t serial = 0;
            for (ParkPosOption& o : options)
                o.serial = ++serial;
            list.emplace_back(t.id, std::move(options), StandPose{kLat, kLon + t.east / kMetresPerDegreeLon, 0.5},
                              t.radius, false, false, t.heli);
        }
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i].number = static_cast<std::uint32_t>(i + 1);
        lf_findNeighbourStands(list);
        std::lock_guard lock(standListMutex);
        standList = std::move(list);
        ++standListVersion;
    }
    static zeb::Stand& standNamed(const std::string& id) {
        for (zeb::Stand& s : zeb::standList)
            if (s.id == id)
                return s;
        throw std::runtime_error("no stand " + id);
    }
    // The stand ids of the plan, in plan order.
    static std::vector<std::string> planStands() {
        std::vector<std::string> ids;
        for (const zeb::StaticParkEntry& e : zeb::staticPlan)
            ids.push_back(zeb::standList.at(e.standNumber - 1).id);
        return ids;
    }
    // A static in the simulator at the stand.
    static zeb::SimAc& staticAt(const std::string& standId, const std::string& opr, const std::string& type,
                                const std::string& callsign, zeb::DaySlot parkSlot = {3, 20},
                                const std::string& cs1 = "", const std::string& cs2 = "",
                                zeb::SimState state = zeb::SimState::InSim) {
        using namespace zeb;
        const Stand& s = standNamed(standId);
        AcIdentity id;
        id.opr = opr;
        id.type = type;
        id.callsign = callsign;
        id.callsign1 = cs1;
        id.callsign2 = cs2;
        AcProfile p(std::move(id));
        // The ids follow the length of the list: the first static gets hexid 500 and object id
        // 1500, the next 501 and 1501. Live aircraft start at 20000, well away from both.
        p.hexid = static_cast<std::uint32_t>(staticAcs.size() + 500);
        staticAcs.emplace_back(std::move(p), static_cast<std::int32_t>(s.number), s.pos(), s.heading, s.cargo);
        SimAc& a = staticAcs.back();
        a.simState = state;
        a.objectId = a.hexid + 1000;
        a.parkSlot = parkSlot;
        return a;
    }
    // A live aircraft in the simulator parked at the stand for that many minutes.
    static zeb::LiveAc& liveParkedAt(const std::string& standId, const std::string& callsign, int minutes,
                                     const std::string& type = "B738") {
        using namespace zeb;
        const Stand& s = standNamed(standId);
        AcIdentity id;
        id.opr = callsign.substr(0, 3);
        id.type = type;
        id.callsign = callsign;
        AcProfile p(std::move(id));
        LiveAc a;
        // Assigns only the profile part of the aircraft; the rest of LiveAc keeps its defaults
        // until it is set below.
        static_cast<AcProfile&>(a) = std::move(p);
        a.hexid = static_cast<std::uint32_t>(20000 + liveAcs.size());
        a.objectId = a.hexid;
        a.simState = SimState::InSim;
        a.motionState = MotionState::Parked;
        a.standId = static_cast<std::int32_t>(s.number);
        a.standPos = s.pos();
        // Ten minutes are 6'000'000'000 clock units, so the parking time is that much before the
        // test's clock. Moving the clock later makes the aircraft's stay longer.
        a.parkedSince = clock - static_cast<std::int64_t>(minutes) * 600'000'000;
        liveAcs.push_back(std::move(a));
        return liveAcs.back();
    }
    inline static std::int64_t clock = 0;
};

}  // namespace dvtn_test
