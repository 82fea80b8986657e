#pragma once
// The traffic manager at a small park airport: a dozen stands in a park file read by the real
// reader, the embedded simulator handling the link's requests on the test thread, and helpers
// that bring aircraft to the stands through the real tick.
//
// Stands along a line to the north (metres from G1), radius 25 m: G1 0, G2 36, G3 78 (G1-G2 and
// G2-G3 neighbours; 36 m is within the reach of two B738, 42 m is not), G4 200, G5 300, G6 400,
// G7 500, G8 600, G9 700, G10 800, G11 900, H1 1000 (helicopters). B738 half span 18 m, A320
// 17 m, C172 5.5 m.
#include <filesystem>
#include <string>

#include "airportdata/apf_fixture.h"
#include "airportdata/apf_reader.h"
#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/folders.h"
#include "models/model_database.h"
#include "platform/sim/embedded_sim.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_link_internal.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_services.h"
#include "traffic/traffic_intake.h"
#include "traffic_test_support.h"

namespace dvtn_test {

class StandClaimsTest : public TrafficTest {
  protected:
    static constexpr double kLat = 50.0400, kLon = 8.5600;
    static constexpr double kMetresPerDegreeLat = 111120.0;
    static constexpr const char* kStaticTitle = "Static Grey";

    void SetUp() override {
        TrafficTest::SetUp();
        zeb::halfWingspans = {
            {"B738", 18 * zeb::nmPerMetre}, {"A320", 17 * zeb::nmPerMetre}, {"C172", 5.5 * zeb::nmPerMetre}};
        zeb::activeReservedStand.clear();
        zeb::LOG.value = true;
        readParkFile();
        startSim();
    }
    void TearDown() override {
        {
            std::lock_guard lock(zeb::simConnectMutex);
            if (handle_ != 0)
                zeb::gf_simClose(handle_);
            zeb::simConnectHandle = 0;
        }
        {
            std::lock_guard lock(zeb::standListMutex);
            zeb::standList.clear();
            ++zeb::standListVersion;
        }
        zeb::parkAirport = {};
        TrafficTest::TearDown();
    }

    static zeb::GeoPos north(double metres) { return {kLat + metres / kMetresPerDegreeLat, kLon}; }
    static zeb::Stand& stand(const std::string& id) {
        for (zeb::Stand& s : zeb::standList)
            if (s.id == id)
                return s;
        throw std::out_of_range(id);
    }

    // Ticks of 10 ms: the tick, the simulator's frame, the link's handling of its messages.
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            zeb::gf_updateAI();
            zeb::gf_embeddedSim().advance(10);
            dispatch();
        }
    }
    // A live aircraft taxiing at the position, in the simulator as far as its record goes (no
    // object: these aircraft are not ticked).
    static zeb::LiveAc& taxiing(std::uint32_t hexid, const std::string& callsign, const zeb::GeoPos& pos,
                                const std::string& type = "B738") {
        zeb::TrafficRecord r = record(hexid, callsign, 100, pos.lat, pos.lon, 0, 10, 1000, type);
        r.registration = "D-" + std::to_string(hexid);
        zeb::lf_handleTrafficRecord(r);
        zeb::LiveAc& a = zeb::liveAcs.back();
        a.opr = operatorOf(type);
        a.setLiveConstants();
        a.simState = zeb::SimState::InSim;
        a.objectId = hexid;
        a.motionState = zeb::MotionState::Taxi;
        a.onGround = true;
        a.lat = pos.lat;
        a.lon = pos.lon;
        return a;
    }
    // The same parked at the stand.
    static zeb::LiveAc& parkedRecord(std::uint32_t hexid, const std::string& callsign, const std::string& standId,
                                     const std::string& type = "B738") {
        zeb::Stand& s = stand(standId);
        zeb::LiveAc& a = taxiing(hexid, callsign, s.pos(), type);
        a.motionState = zeb::MotionState::Parked;
        a.standId = static_cast<std::int32_t>(s.number);
        a.standPos = s.pos();
        s.liveOccupied = true;
        return a;
    }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const std::string& l : readLines(folder.path() / "Log.txt"))
            n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // The first record of this hexid, or null.
    static zeb::LiveAc* live(std::uint32_t hexid) { return zeb::gf_findLiveByHexid(hexid); }
    static bool inSimulator(const std::string& callsign) {
        return zeb::gf_embeddedSim().aiObjectByAtcId(callsign).has_value();
    }

    // A ground aircraft standing at the position: three reports 20 s apart, the first due in dueIn
    // ticks (it is created 100 ticks before).
    void standingAt(std::uint32_t hexid, const std::string& callsign, const zeb::GeoPos& pos,
                    const std::string& type = "B738", std::int32_t dueIn = 200) {
        for (int i = 0; i < 3; ++i) {
            zeb::TrafficRecord r = record(hexid, callsign, 100 + 20.0 * i, pos.lat, pos.lon, 0, 0,
                                          zeb::aiTick.load() + dueIn + 2000 * i, type);
            r.registration = "D-" + std::to_string(hexid);
            zeb::dbaseRegcodes[r.registration] = {operatorOf(type), type, "", false};
            zeb::lf_handleTrafficRecord(r);
        }
    }
    static std::string operatorOf(const std::string& type) {
        return type == "B738" ? "DLH" : type == "A320" ? "BAW" : "PVT";
    }
    // A live aircraft spawned at the stand and driven until it is in the simulator.
    zeb::LiveAc& parkedAt(std::uint32_t hexid, const std::string& callsign, const std::string& standId,
                          const std::string& type = "B738") {
        standingAt(hexid, callsign, stand(standId).pos(), type);
        run(800);
        zeb::LiveAc* ac = live(hexid);
        if (!ac || ac->simState != zeb::SimState::InSim || ac->motionState != zeb::MotionState::Parked)
            throw std::runtime_error(callsign + " did not park at " + standId);
        return *ac;
    }
    // A static at the stand; with create set it is made in the simulator (InSim after its
    // post-creation wait), else it stays queued for creation.
    zeb::SimAc& staticAt(std::uint32_t hexid, const std::string& standId, const std::string& callsign1,
                         const std::string& registration, bool create = true, const std::string& type = "B738") {
        zeb::Stand& s = stand(standId);
        zeb::AcIdentity id;
        id.opr = "DLH";
        id.type = type;
        id.callsign = callsign1 + "*";
        id.callsign1 = callsign1;
        id.registration = registration;
        zeb::AcProfile profile(std::move(id));
        profile.hexid = hexid;
        profile.liveryTitle = kStaticTitle;
        zeb::SimAc a(std::move(profile), static_cast<std::int32_t>(s.number), s.pos(), s.heading, s.cargo);
        a.simState = zeb::SimState::CreateQueued;
        zeb::AiCreateRequest request;
        request.initPos = {s.latitude, s.longitude, 0, 0, 0, s.heading * zeb::radToDeg, 1, 0};
        request.callsign = a.callsign;
        request.liveryTitle = kStaticTitle;
        request.hexid = hexid;
        zeb::staticAcs.push_back(std::move(a));
        zeb::staticCreates.push_back(request);
        if (create) {
            run(300);
            if (staticOf(hexid)->simState != zeb::SimState::InSim)
                throw std::runtime_error(callsign1 + " static not made");
        }
        return *staticOf(hexid);
    }
    static zeb::SimAc* staticOf(std::uint32_t hexid) {
        for (zeb::SimAc& s : zeb::staticAcs)
            if (s.hexid == hexid)
                return &s;
        return nullptr;
    }

  private:
    void readParkFile() {
        namespace fs = std::filesystem;
        for (const auto& f : {zeb::learnedStockFolder(), zeb::learnedParvolanFolder(), zeb::learnedThirdpartyFolder(),
                              zeb::myThirdpartyFolder(), zeb::myParvolanFolder()})
            fs::create_directories(f);
        std::string stands;
        const std::pair<const char*, double> rows[] = {{"G1", 0},   {"G2", 36},   {"G3", 78},  {"G4", 200},
                                                       {"G5", 300}, {"G6", 400},  {"G7", 500}, {"G8", 600},
                                                       {"G9", 700}, {"G10", 800}, {"G11", 900}};
        for (const auto& [id, m] : rows)
            stands += fmt::format(
                R"(<parkpos id="{}" latitude="{:.7f}" longitude="{:.7f}" heading="90.0" radius="25.0" cargo="false" ramp="false"/>)",
                id, north(m).lat, kLon);
        stands += fmt::format(R"(<parkpos id="H1" latitude="{:.7f}" longitude="{:.7f}" radius="10.0" heli="true"/>)",
                              north(1000).lat, kLon);
        folder.write("airports/my_thirdparty/EDDF.xml", apfText(param("altitude", "364"), stands));
        zeb::parkAirport = {"EDDF", "FRA", kLat, kLon, 364};
        zeb::ApfHeader header;
        zeb::QualityFactors factors;
        const std::string error = zeb::gf_readApf("airports/my_thirdparty/EDDF.xml", header, factors);
        if (!error.empty() || zeb::standList.size() != 12)
            throw std::runtime_error("park file not read: " + error);
    }
    void startSim() {
        zeb::EmbeddedSimConfig c;
        c.knownTitles = {"Boeing 737-800 Lufthansa", "Airbus A320 British Airways", "Cessna 172 White", "EC135 Police",
                         kStaticTitle};
        c.terrainElevationFt = 364;
        c.frameRate = 100;
        c.recordCalls = false;
        c.user.latitude = kLat + 0.5;  // 30 nm north, airborne
        c.user.longitude = kLon;
        c.user.altitudeFt = 8000;
        c.user.onGround = false;
        c.user.title = "User Jet";
        c.user.atcModel = "A320";
        zeb::gf_embeddedSim().configure(c);
        zeb::gf_initSimQueues();
        zeb::SimHandle h = 0;
        if (!zeb::gf_simSucceeded(zeb::gf_simOpen(h, zeb::simClientName, 0)))
            throw std::runtime_error("the embedded simulator did not open");
        {
            std::lock_guard lock(zeb::simConnectMutex);
            zeb::simConnectHandle = h;
        }
        handle_ = h;
        zeb::lf_setupSimConnect();
        dispatch();
        zeb::userAc.latitude = kLat + 0.5;
        zeb::userAc.longitude = kLon;
        zeb::userAc.altitude = 8000;
        zeb::userAc.altAboveGround = 7636;
    }
    void dispatch() {
        for (int i = 0; i < 20 && handle_ != 0; ++i) {
            zeb::gf_simCallDispatch(handle_, zeb::lf_simDispatch, nullptr);
            if (zeb::gf_embeddedSim().idle())
                break;
        }
    }
    zeb::SimHandle handle_ = 0;
};

}  // namespace dvtn_test
