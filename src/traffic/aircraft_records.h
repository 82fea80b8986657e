#pragma once
// The traffic manager's aircraft records and the lists and queues that hold them: every
// aircraft it puts into the simulator is an AcProfile (who it is, models/ac_profile.h), a SimAc
// (its simulator state, stand and last sent settings; a static parked aircraft is a plain
// SimAc) and, for a live aircraft, a LiveAc (everything that moves it every 10 ms).
//
// Everything here belongs to the main loop thread (the exit sequence touches it only once no
// main loop runs). Other threads reach the simulator through the queues of simlink/sim_queues.h.
// Units: degrees for latitude and longitude, radians for angles, feet, knots, nautical miles,
// ticks of 10 ms of aiTick.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/util/clocks.h"
#include "base/util/geodesy.h"
#include "feed/traffic_record.h"
#include "models/ac_profile.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_vocabulary.h"
#include "traffic/report_track.h"

namespace zeb {

struct Stand;

// Where an aircraft is in its simulator life.
enum class SimState : std::int32_t { Buffered = 0, CreateQueued = 1, InSim = 2, Respawn = 3, Removing = 4 };

// The motion state of a live aircraft.
enum class MotionState : std::int32_t {
    Pushback = 0,
    PushedBack = 1,
    Taxi = 2,
    TakeoffRoll = 3,
    Airborne = 4,
    EnteringStand = 5,
    Parked = 6,
    New = 7,
};

// The quadratic Bezier curve of a ground leg in a local plane (metres) around refLat, refLon;
// inactive while its control point is NaN.
struct GroundCurve {
    double refLat = 0, refLon = 0;
    double tStart = 0;
    double endNorth = 0, endEast = 0;
    double tEnd = 0;
    double ctrlEast = std::numeric_limits<double>::quiet_NaN();
    double ctrlNorth = std::numeric_limits<double>::quiet_NaN();
    bool active() const { return !std::isnan(ctrlEast) && !std::isnan(ctrlNorth); }
    // Stops the curve: its parameter range and control point become NaN.
    void deactivate() { tStart = tEnd = ctrlEast = ctrlNorth = std::numeric_limits<double>::quiet_NaN(); }
    // The point and direction of travel (radians, [0, 2 pi]) at parameter t; false for an inactive
    // curve, a parameter outside [tStart, tEnd] or a point that is no number.
    bool pointAt(double t, GeoPos& position, double& heading) const;
};

// An aircraft with its simulator state. Static parked aircraft are plain SimAc records.
struct SimAc : AcProfile {
    SimAc() = default;
    // A static parked aircraft at its stand.
    SimAc(AcProfile&& profile, std::int32_t standNumber, GeoPos standPosition, double standHeadingRad, bool cargoStand);

    GeoPos standPos;
    double standHeading = 0;
    DaySlot parkSlot;
    std::int32_t standId = 0;        // the Stand's number, 0 = none
    std::int32_t throttleIndex = 5;  // 5 = none sent
    std::int32_t flapsIndex = 4;
    bool standCargo = false;
    bool removeWhenCreated = false;  // remove the object as soon as its post-creation steps end
    // Last, so that they open the first of the lines a live aircraft's tick works on (LiveAc):
    // objectId starts a cache line, and the record is aligned to lines.
    alignas(64) std::uint32_t objectId = 0;  // 0 while the aircraft has no object
    SimState simState = SimState::Buffered;
    bool removeFlag = false;  // erase the record from its list

    // The only way an aircraft leaves the simulator: a Buffered record is flagged for erasure; a
    // CreateQueued one without object is kept until its object is made and then removed; else
    // its stand is freed, it becomes Removing and its object id waits in removals.
    void removeFromSim();
    // Throttle 0..4 (5 only records that none was sent), flaps 0..4, gear: each event is sent
    // only when the setting changes; an index above 4 throws std::out_of_range.
    void setThrottle(std::int32_t index);
    void setFlaps(std::int32_t index);
    void setGear(bool down) const;
    // Throttle and flaps 0, engines off, the parked lights.
    void setParkedSystems();
};

// A live aircraft.
struct LiveAc : SimAc {
    LiveAc() = default;
    // A new live aircraft from its first report, its profile and the record's time stamp.
    LiveAc(const PosReport& first, AcProfile&& profile, double stamp);
    LiveAc(const LiveAc&) = default;
    LiveAc& operator=(const LiveAc&) = default;
    // The track's deque may allocate when it moves; running out of memory there ends the program.
    LiveAc(LiveAc&&) noexcept = default;
    LiveAc& operator=(LiveAc&&) noexcept = default;
    ~LiveAc() = default;

    // The fields that every tick reads and writes come first, right after SimAc's objectId,
    // simState and removeFlag, in three cache lines: the tick finds its records cold (the loop
    // sleeps between ticks), and each line it need not load is time. Line 0 (from objectId):
    // the states and the pose, which the scans over the traffic read too; line 1: the rest of
    // the pose, the steps of a straight leg and, in its last 8 bytes, the front report's copy
    // (ReportTrack), whose queue pointers fill the next lines unread; line 4: the curve's
    // control point (its test runs every tick) and the other steps. A parked aircraft needs
    // lines 0 and 1, a moving one also line 4 and on the ground the profile's line of
    // staticPitch and turnRate. aircraft_records.cpp checks these offsets.
    bool onGround = false;
    bool approach = false;
    bool derotating = false;
    MotionState motionState = MotionState::New;
    std::int32_t flareStage = 0;
    bool turning = false;
    double lat = 0, lon = 0;
    double pitch = 0, bank = 0, heading = 0;
    double altitude = 0;
    double vsFps = 0;
    double tas = 0;
    double stepLat = 0, stepLon = 0;
    double agl = 2500;
    double stepHeading = 0;
    ReportTrack reports;  // the buffered track; the front is the point flown to
    GroundCurve curve;
    double stepPitch = 0, stepBank = 0;
    double stepAlt = 0;
    double targetHeading = 0;
    double curveT = 0;
    double curveStep = 0;
    double legVsFpm = 0;
    double legTas = 0;
    std::int32_t countdown = 1;

    double lastStamp = 0;          // s, the newest report taken in
    GeoPos lastCheckPos;           // position at the last check against the statics
    std::int64_t parkedSince = 0;  // system clock, 100 ns units
    std::int32_t holdCount = 0;
    std::int32_t holdStartTick = 0;
    MotionState prevMotionState = MotionState::New;
    bool nearStand = false;
    bool planWritten = false;
    bool heldForUser = false;
    bool holding = false;
    double turnAngle = 0;
    PosReport heldReport;
    GeoPos lastSearchPos;
    std::int32_t dueLeadLimit = 1000;
    std::int32_t dueLagLimit = 1000;
    std::int32_t pushbackStep = 0;
    std::int32_t standChecks = 0;
    double flareRefHeight = 0;
    double touchdownHeading = 0;
    double holdDistance = 0;
    double standDist0 = 0, standDist = 0;
    double curveAngle = 0;
    std::optional<double> respawnHeading;
    std::optional<bool> pushbackTurnRight;
    std::optional<double> groundRef;
    bool landed = false;
    bool towed = false;
    bool climbConfigured = false;
    bool departed = false;
    bool highLights = false;
    bool lowLights = false;
    bool rollOut = false;
    bool leavingStand = false;

    // Asks for lines 0 and 1 of the tick's fields, a few records ahead of the tick's loop.
    void prefetchTickFields() const {
        const char* from = reinterpret_cast<const char*>(&objectId);
        __builtin_prefetch(from, 1);
        __builtin_prefetch(from + 64, 1);
    }
    // Once line 0 is near: for an aircraft that moves in the simulator, line 4 and on the ground
    // the profile's line of staticPitch and turnRate.
    void prefetchMotionFields() const {
        if (simState != SimState::InSim || motionState == MotionState::Parked)
            return;
        __builtin_prefetch(&curve.ctrlEast, 1);
        if (onGround)
            __builtin_prefetch(&staticPitch);
    }

    GeoPos pose() const { return {lat, lon}; }
    // Stores the old state in prevMotionState first; nothing when the state stays.
    void setMotionState(MotionState state);

    // One tick of this aircraft (live_ac_update.cpp); returns removeFlag.
    bool updateLiveAc();
    // The intake of one report (traffic_intake.cpp).
    void addPosReport(PosReport rep);
    bool checkReport(PosReport& rep) const;
    bool standCheck(PosReport& rep);
    void leaveStand();
    bool releaseHold(const PosReport& rep);
    bool approachReport(PosReport& rep);
    void removeSmallStop(const PosReport& rep);
    void checkStops(std::size_t k, const PosReport& rep);
    // Buffered aircraft and spawning (spawning.cpp).
    void updateBufferAc();
    void spawnLiveAc();
    bool lookupLivery();
    bool updateIdentity(const TrafficRecord& record);
    void copyIdentity(const TrafficRecord& record);
    void copyRoute(const TrafficRecord& record);
    bool updateRoute(const TrafficRecord& record);
    // The simulator's answers (sim_results.cpp).
    bool onCreated(const SimResult& result);
    void createFlightPlan();
    void configureAfterCreation();
    // The motion driver (motion_driver.cpp, track_end.cpp): leg by leg along the reports, the
    // pose every tick, the end of the track. Every report is reached through reports.at(), so a
    // queue too short for a step throws std::out_of_range.
    void nextPosMain();
    void nextPos();
    void integrate();
    // Ticks until reports[1] is due, at least 25.
    double ticksToNext() const;
    // reports[1].dueTick from a leg of that many ticks, kept within dueLeadLimit before and
    // dueLagLimit after the feed's due tick (not while extrapolating), never in the past.
    void setNextDueTick(std::int32_t ticks);
    // Knots to time the leg from reports[0] to reports[1].
    double legSpeed() const;
    // The turn from the heading to the course from reports[1] to reports[2] (0 without it).
    double nextTurn() const;
    bool handleTrackEnd();
    void appendExtrapolatedReport(std::int32_t legs);
    void liveryRespawn();
    // dueLeadLimit and dueLagLimit each 100 lower, not below 1000.
    void shrinkDueLimits() {
        if (dueLeadLimit > 1000)
            dueLeadLimit = std::max(dueLeadLimit - 100, 1000);
        if (dueLagLimit > 1000)
            dueLagLimit = std::max(dueLagLimit - 100, 1000);
    }
    // Air motion (air_motion.cpp): the air leg's timing, vertical step, pitch, turn and
    // configuration.
    void nextPosAir();
    void setupAir();
    void setBankStep(double turn, double ticks);
    double descentRate() const;
    void setClimbStep();
    void setupVertical();
    bool findAirborneData(std::size_t index);
    void climbConfiguration();
    void approachConfiguration();
    // Ground motion (ground_motion.cpp): the ground step and setup of a leg, its turn rate and
    // due tick, the corner curves and half-way reports, leaving the stand.
    void nextPosGround();
    void setupGround();
    void setGroundDueTick();
    // The steps of nextPosGround: the legs of a pushback, the corner choice and turn mode of a
    // taxi leg, the stand entry at the end of a taxi track.
    void pushbackLeg();
    void chooseCorner();
    void arrivalTrigger();
    void setupCurve();
    void setupStraight();
    void insertMidpoint();
    void pullOut();
    void pushback();
    // Takeoff, flare and touch-down (takeoff_landing.cpp).
    void startTakeoff();
    void startRotation();
    // The last step of setupGround: a departing aircraft fast enough rotates.
    void takeoffTrigger();
    bool allAirborneAhead() const;
    bool allAtTakeoffSpeedAhead() const;
    void flare();
    void touchDown();
    void rollOutStep();
    // Stand arrival and claims (stand_arrival.cpp, stand_claims.cpp). A taxi track that ends
    // near a free stand enters it (with landedSearch the search reaches 55 m, else 20 m).
    void enterStand(bool landedSearch);
    // Appends the roll onto the stand: a moving report at pos, then a stopped copy.
    void appendStandPoint(GeoPos pos, double standHeadingRad);
    // The EnteringStand track has ended: parks within 2 m of the stand, else taxis on.
    void arriveAtStand();
    // A cargo flight marks its stand as a cargo stand.
    void markStandCargo();
    // Clears a claimed stand of its static and the neighbour stands of statics within reach.
    void checkStandOrExcludedIsOccupiedByStaticAndRemove(const Stand& stand);
    // Conflicts with the user aircraft and the statics (user_conflicts.cpp,
    // static_conflicts.cpp). The front report's track comes near the user aircraft (spawning is
    // held back).
    bool isNearUserTrack() const;
    // User airborne: removes this aircraft when it conflicts with the user aircraft; true when it
    // did.
    bool checkUserCollisionAir();
    // True when the static has this aircraft's registration, or a first or coupled callsign that
    // is this aircraft's (a ghost's without its '_'); the caller then removes it.
    bool removeMatchingStatics(const SimAc& staticAc, const std::string& shortCallsign, bool onGroundNow) const;
};
static_assert(std::is_nothrow_move_constructible_v<LiveAc>, "the live list moves its records without copies");
static_assert(std::is_nothrow_move_assignable_v<LiveAc>, "the tick's sweep moves records without copies");

// The live aircraft, buffered and in the simulator alike (reserved 512).
extern std::vector<LiveAc> liveAcs;
// The static parked aircraft (reserved 256).
extern std::vector<SimAc> staticAcs;
// Hexids of live aircraft made CreateQueued that still need their creation request.
extern std::vector<std::uint32_t> spawnList;
// Creation requests of live and static aircraft, first in, first out.
extern std::deque<AiCreateRequest> liveCreates;
extern std::deque<AiCreateRequest> staticCreates;
// Object ids waiting for their removal from the simulator.
extern std::deque<std::uint32_t> removals;
// Copies of creation results waiting their 200 ticks before the aircraft is driven.
extern std::vector<SimResult> postCreationList;
// Hexids of newly spawned live aircraft, handled one per second by the main loop.
extern std::deque<std::uint32_t> arrivalQueue;
// The livery title chosen per hexid, kept for the aircraft's later re-creations.
extern std::unordered_map<std::uint32_t, TitleView> liveryCache;
// Callsigns of ghost aircraft that were removed.
extern std::vector<std::string> ghostList;

// Queues one client event for the object under simConnectMutex.
void gf_queueClientEvent(std::uint32_t objectId, ClientEventId event, std::uint32_t data);
inline GeoPos gf_reportPos(const PosReport& report) {
    return {report.lat, report.lon};
}
// Erases one record of its list: the last record moves into its place.
template <typename Record>
void gf_eraseSwappingLast(std::vector<Record>& list, Record* record) {
    const auto index = static_cast<std::size_t>(record - list.data());
    if (index + 1 != list.size())
        list[index] = std::move(list.back());
    list.pop_back();
}
// Takes the requests with this callsign out of the queue (the others keep their order) and
// erases the first record with each one's hexid; true when one was taken.
template <typename Record>
bool gf_withdrawQueued(std::deque<AiCreateRequest>& queue, std::vector<Record>& list, const std::string& callsign) {
    bool withdrawn = false;
    std::deque<AiCreateRequest> kept;
    for (AiCreateRequest& request : queue) {
        if (request.callsign != callsign) {
            kept.push_back(std::move(request));
            continue;
        }
        withdrawn = true;
        for (Record& r : list) {
            if (r.hexid == request.hexid) {
                gf_eraseSwappingLast(list, &r);
                break;
            }
        }
    }
    queue = std::move(kept);
    return withdrawn;
}

// The stand with that number is no longer held by a live aircraft (nothing for 0).
void gf_freeStand(std::int32_t standNumber);
// The first live aircraft with that hexid / object id, or nullptr.
LiveAc* gf_findLiveByHexid(std::uint32_t hexid);
LiveAc* gf_findLiveByObjectId(std::uint32_t objectId);

}  // namespace zeb
