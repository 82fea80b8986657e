#pragma once
// Checks of the motion of every AI object at every tick, from the embedded simulator's object
// and the aircraft's record: the object stays near its own reports (track), moves and turns
// smoothly (steps), sits on the ground when its record is on the ground (ground), goes through
// landing, takeoff and pushback in order (order), and leaves when its track is done (leaving).
// The bounds are below; a bound that sound input breaks is a fault of the motion, not of the
// bound.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/embedded_sim.h"
#include "traffic/aircraft_records.h"

namespace dvtn_test {

struct MotionBounds {
    // Largest change from one tick to the next.
    double groundStepMetres = 1.5;
    double airStepMetres = 10.0;
    double angleStepDeg = 1.0;  // heading, pitch and bank
    double altitudeStepFt = 1.5;
    // Across the track of the reports: curves cut corners on the ground, turns widen in the air.
    double groundAcrossMetres = 30.0;
    double airAcrossNm = 0.3;
    // An aircraft on the ground sits at the terrain plus its static CG height.
    double groundAltitudeFt = 1.0;
    // Along the track the position may be off by the lead or lag limit in force times the speed,
    // plus the across bound (the motion rounds corners, which shortens or lengthens the path).
    // No heading turns more than a full circle within this many ticks.
    std::int32_t spinWindowTicks = 3000;
};

// Which checks run (all by default).
struct MotionCheckSet {
    bool track = true;
    bool groundTrack = true;  // the track check of aircraft on the ground
    bool steps = true;
    bool ground = true;
    bool order = true;
    bool leaving = true;
    // Parts of the checks that known motion faults break (see the test that switches them off).
    bool touchdownAltitudeStep = true;  // the altitude step at the tick of a touch-down
    bool landedGroundTrack = true;      // the track of an aircraft on the ground after its landing
    bool gearAtRotation = true;         // gear up only once off the ground
};

// One feed report of an aircraft, as the traffic file has it.
struct FeedPoint {
    double stamp = 0;  // feed time, s
    double lat = 0, lon = 0;
    double speedKt = 0;
    bool airborne = false;
};

// Where a position lies against the reports of its aircraft at a feed time: metres across the
// nearest part of the track of the reports within the window (s) around the feed time, metres
// along the track ahead of (positive) or behind the point the reports give for that time, and the
// fastest ground speed of those reports (kt). Empty outside the feed's time span.
struct TrackOffset {
    double acrossMetres = 0, alongMetres = 0, speedKt = 0;
};
std::optional<TrackOffset> trackOffset(const std::vector<FeedPoint>& feed, double feedTime, double lat, double lon,
                                       double windowSeconds);

class MotionChecks {
  public:
    MotionChecks(MotionCheckSet set, MotionBounds bounds) : set_(set), bounds_(bounds) {}

    // The feed reports of one hexid, in time order.
    void addFeed(std::uint32_t hexid, const FeedPoint& p) { feed_[hexid].push_back(p); }
    void setTerrain(double ft) { terrainFt_ = ft; }
    void setMaxHoldingMinutes(int minutes) { maxHoldingMinutes_ = minutes; }

    // One tick: every AI object with its record (nullptr when it has none), the feed time the
    // motion runs at (30 s behind the reports arriving now).
    void observe(std::int32_t tick, double feedTime, const std::vector<zeb::EmbeddedObject>& objects);
    // After the run: the aircraft whose tracks ended were removed in time.
    void finish(std::int32_t tick);

    std::vector<std::string> failures;
    // Counts of what the checks saw, for the test's own expectations and its output.
    struct Seen {
        int poses = 0, trackPoses = 0, groundPoses = 0;
        int landings = 0, takeoffs = 0, pushbacks = 0, goArounds = 0;
        int airborneRemovals = 0, holdingRemovals = 0;
        double maxGroundAcrossMetres = 0, maxAirAcrossMetres = 0;
    } seen;

  private:
    struct Pose {
        std::int32_t tick = -1;
        std::uint32_t objectId = 0;
        double lat = 0, lon = 0, alt = 0, hdg = 0, pitch = 0, bank = 0;
        bool onGround = false;
    };
    struct State {
        std::string callsign;
        Pose last;
        bool sent = false;                                  // the program has sent a pose for the object
        std::deque<std::pair<std::int32_t, double>> turns;  // tick, heading change
        double turnSum = 0;
        std::deque<std::pair<std::int32_t, std::int32_t>> limits;  // tick, max(lead, lag)
        // order
        zeb::MotionState motion = zeb::MotionState::New;
        bool wasAirborne = false, approach = false, touchedDown = false, liftedOff = false, rolled = false;
        std::int32_t flareStage = 0;
        std::int32_t touchdownTick = -1;
        std::uint32_t gear = 1;
        // leaving
        bool airborneEnd = false;       // the track ended in the air
        std::int32_t lastFeedDue = -1;  // due tick of its last report before any hold or extrapolation
        std::int32_t holdStart = -1;
        bool present = false;
        std::int32_t goneTick = -1;
    };

    void fail(std::int32_t tick, const State& s, const std::string& what);
    void checkSteps(std::int32_t tick, State& s, const zeb::EmbeddedObject& o, const zeb::LiveAc& ac);
    void checkGround(std::int32_t tick, State& s, const zeb::EmbeddedObject& o, const zeb::LiveAc& ac);
    void checkTrack(std::int32_t tick, double feedTime, State& s, const zeb::EmbeddedObject& o, const zeb::LiveAc& ac);
    void checkOrder(std::int32_t tick, State& s, const zeb::EmbeddedObject& o, const zeb::LiveAc& ac);
    void noteLeaving(std::int32_t tick, State& s, const zeb::LiveAc& ac);
    void checkGone(std::int32_t tick, State& s);

    MotionCheckSet set_;
    MotionBounds bounds_;
    double terrainFt_ = 0;
    int maxHoldingMinutes_ = 20;
    std::map<std::uint32_t, std::vector<FeedPoint>> feed_;
    std::map<std::uint32_t, State> states_;  // by hexid
};

}  // namespace dvtn_test
