// Random airports, options, statics, live arrivals and times through the initial planning, the
// creation of the statics, live aircraft claiming stands and the adjustments of the following
// half-hours: every step ends, no stand holds two parked aircraft, none stands on the reserved
// or the user's stand, no two statics stand on neighbouring stands, and after an adjustment the
// plan, the kept statics and the stayers are never more than wanted.
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "base/folders.h"
#include "simlink/user_aircraft.h"
#include "static_parking_support.h"
#include "traffic/stand_claims.h"

namespace {

using namespace zeb;
using dvtn_test::parkOption;
using dvtn_test::StaticParkingTest;
using dvtn_test::TestStand;

// Plays the parts around the parking code, which the test then drives step by step: the simulator
// that carries out creations and removals, and the arrival of live aircraft. The rules are checked
// after a simulatorFrame, when queued statics are in and removed aircraft are gone.
class StaticParkingRandomTest : public StaticParkingTest {
  protected:
    // The simulator's part: queued statics appear, removed aircraft leave.
    static void simulatorFrame(std::uint32_t& nextObjectId) {
        staticCreates.clear();
        for (SimAc& s : staticAcs)
            if (s.simState == SimState::CreateQueued) {
                // The object id comes from a counter the caller keeps for the whole round, so no
                // two statics of a round share one.
                s.simState = SimState::InSim;
                s.objectId = nextObjectId++;
            }
        std::erase_if(staticAcs, [](const SimAc& s) { return s.simState == SimState::Removing; });
        // A live aircraft leaves on either sign, the Removing state or its removeFlag.
        std::erase_if(liveAcs, [](const LiveAc& a) { return a.simState == SimState::Removing || a.removeFlag; });
        removals.clear();
    }
    // What must always hold; the failures named with the step.
    static void checkInvariants(const std::string& step) {
        SCOPED_TRACE(step);
        std::map<std::int32_t, int> parked;
        std::set<std::int32_t> staticStands;
        for (const LiveAc& a : liveAcs)
            if (a.simState == SimState::InSim && a.motionState == MotionState::Parked)
                ++parked[a.standId];
        // A static counts from the moment it is queued until its removal begins, since it holds
        // the stand all that time. Live aircraft count only once they are parked.
        for (const SimAc& s : staticAcs) {
            if (s.simState == SimState::Removing)
                continue;
            ++parked[s.standId];
            staticStands.insert(s.standId);
        }
        for (const auto& [stand, n] : parked)
            EXPECT_LE(n, 1) << "stand " << stand;
        // Walks the stands and not the statics, because the reserved stand, the user's stand and
        // the neighbours are all known by stand. Each pair of neighbours must not both hold a
        // static.
        for (const Stand& st : standList) {
            if (!staticStands.contains(static_cast<std::int32_t>(st.number)))
                continue;
            EXPECT_FALSE(gf_isUserOrReservedStand(st)) << st.id;
            for (const std::uint32_t n : st.neighbours)
                EXPECT_FALSE(staticStands.contains(static_cast<std::int32_t>(n))) << st.id << " next to " << n;
        }
    }
    // A live aircraft created parked at the stand, as spawning makes one.
    static void arriveAt(Stand& stand, const std::string& callsign, std::uint32_t hexid) {
        AcIdentity id;
        id.opr = callsign.substr(0, 3);
        id.type = "B738";
        id.callsign = callsign;
        LiveAc a;
        static_cast<AcProfile&>(a) = AcProfile(std::move(id));
        a.hexid = hexid;
        a.objectId = hexid;
        a.simState = SimState::InSim;
        a.onGround = true;
        PosReport r;
        r.lat = stand.latitude;
        r.lon = stand.longitude;
        a.reports.push_back(r);
        // The aircraft goes into the list first, so that the claim works on the stored element. If
        // the stand is refused it is taken out again, and no live aircraft without a stand is left
        // behind.
        liveAcs.push_back(std::move(a));
        if (!gf_claimStandAtSpawn(liveAcs.back(), stand))
            liveAcs.pop_back();
    }
};

TEST_F(StaticParkingRandomTest, EveryStepEndsAndTheStandRulesHold) {
    // A fixed seed, so that a failing round can be run again.
    std::mt19937 rng(20261226);
    const char* airlines[] = {"DLH", "BAW"};
    const char* types[] = {"B738", "A320"};
    // Sums over all steps and not numbers of different aircraft: one that stays for three steps
    // counts three times.
    std::size_t statics = 0, arrived = 0, kept = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        resetStatics();
        staticAcs.clear();
        liveAcs.clear();
        RANDOM.value = round % 2 == 1;
        // The parking code's own random choices are seeded by round too, so that rounds with
        // RANDOM on can also be repeated.
        threadRng().seed(static_cast<std::uint32_t>(round));
        WEEK.value = rng() % 5 == 0;
        PARK_SOFT.value = rng() % 2 == 0;
        MAX_FIT.value = static_cast<int>(rng() % 48);
        CUSTOM_PARKING_PERCENTAGE.value = static_cast<int>(rng() % 101);
        std::vector<TestStand> stands;
        const int n = 6 + static_cast<int>(rng() % 11);
        double east = 0;
        for (int i = 0; i < n; ++i) {
            // Stands follow each other at distances of 30 to 79, which mixes close pairs with wide
            // ones for the neighbour rule.
            east += 30 + static_cast<double>(rng() % 50);
            TestStand t{"S" + std::to_string(i), east, {}, 15.0 + static_cast<double>(rng() % 15), rng() % 12 == 0};
            const int k = static_cast<int>(rng() % 7);
            for (int j = 0; j < k; ++j) {
                const std::string a = airlines[rng() % 2];
                const int from = static_cast<int>(rng() % 48);
                // Three half-hours in a row, held at 47 at the end of the day: from 46 the list is
                // 46, 47, 47, so repeated values are tried as well.
                t.options.push_back(parkOption(a, types[rng() % 2], a + std::to_string(rng() % 12),
                                               rng() % 2 ? a + std::to_string(20 + rng() % 12) : "", 1 + rng() % 7,
                                               {from, std::min(47, from + 1), std::min(47, from + 2)},
                                               rng() % 4 ? 1 : 0, rng() % 3 ? "" : "D-A" + std::to_string(rng() % 5)));
            }
            stands.push_back(std::move(t));
        }
        airport(stands);
        if (rng() % 2)
            activeReservedStand = standList[rng() % standList.size()].id;
        userOnGround.store(rng() % 2 == 0);
        const Stand& userStand = standList[rng() % standList.size()];
        // The user's aircraft is put exactly on a stand, but is on the ground in only about half
        // of the rounds.
        userAc.latitude = userStand.latitude;
        userAc.longitude = userStand.longitude;
        DaySlot now{1 + static_cast<std::int32_t>(rng() % 7), static_cast<std::int32_t>(rng() % 48)};
        currentDaySlot.store(now);
        std::uint32_t objectId = 100;
        // Well above the statics' hexids, which wrap after 9999, so live and static aircraft never
        // share one.
        std::uint32_t hexid = 20000;

        lf_initialStaticParking();
        for (int step = 0; step < 6; ++step) {
            // At most 40 calls, so a plan that does not empty cannot hang the test. The frame
            // after each call puts the new static into the simulator before the next entry is
            // tried.
            for (int i = 0; i < 40 && !staticPlan.empty(); ++i) {
                lf_parkStatic();
                simulatorFrame(objectId);
            }
            simulatorFrame(objectId);
            statics += staticAcs.size();
            checkInvariants("after creation " + std::to_string(step));
            for (int i = 0, arrivals = static_cast<int>(rng() % 3); i < arrivals; ++i) {
                // The stand may already hold a static or another live aircraft; the claim decides
                // what happens then. Callsigns use the numbers 0 to 11, the same as the arrival
                // callsigns of the options, so a live aircraft can match a planned one.
                Stand& s = standList[rng() % standList.size()];
                if (!gf_isUserOrReservedStand(s))
                    arriveAt(s, std::string(airlines[rng() % 2]) + std::to_string(rng() % 12), hexid++);
                simulatorFrame(objectId);
            }
            checkInvariants("after arrivals " + std::to_string(step));
            arrived += liveAcs.size();
            // On to a later half-hour, across midnight and the week now and then.
            now = lf_slotsBack(now, static_cast<std::uint32_t>(slotsPerWeek - 1 - rng() % 3));
            currentDaySlot.store(now);
            // Drawn apart from the half-hours above, so the clock and the week slot need not move
            // by the same time.
            clock += 18'000'000'000 * static_cast<std::int64_t>(1 + rng() % 4);
            INITIAL_LOAD_ONLY.value = rng() % 4 == 0;
            // About a third of the parked live aircraft are entered as recently live, so that
            // adjustments meet callsigns both inside and outside that set.
            for (const LiveAc& a : liveAcs)
                if (a.simState == SimState::InSim && a.motionState == MotionState::Parked && rng() % 3 == 0)
                    recentLiveCallsigns.insert(a.callsign);
            gf_adjustParking();
            if (!INITIAL_LOAD_ONLY.value) {
                // The wanted number may be negative; without the lower bound of 0 the cast would
                // make it huge and the check could not fail.
                EXPECT_LE(staticPlan.size() + keptStatics.size() + liveStayers.size(),
                          static_cast<std::size_t>(std::max<std::int64_t>(lastWantedStatics, 0)))
                    << "step " << step;
            }
            kept += keptStatics.size();
            simulatorFrame(objectId);
            checkInvariants("after adjustment " + std::to_string(step));
        }
    }
    // The rounds did park statics and live aircraft, and adjustments kept some.
    EXPECT_GT(statics, 200u);
    // These minimums keep the test from passing on rounds in which hardly anything was parked or
    // kept.
    EXPECT_GT(arrived, 50u);
    EXPECT_GT(kept, 50u);
}

}  // namespace
