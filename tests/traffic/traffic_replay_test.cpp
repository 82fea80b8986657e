// The sample traffic through the closed loop: feed, traffic manager, link and the embedded
// simulator, in stepped time.
#include "support/traffic_replay.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "support/logged_folder_test.h"

namespace {

using dvtn_test::TrafficReplay;

// Holds no state of its own: each test builds its TrafficReplay as a local, and the parameterised
// fixture below derives from this class too.
class TrafficReplayTest : public dvtn_test::LoggedFolderTest {};

// Reports what the replay gathered in failures while it ran. The failures are non-fatal, so the
// caller's further checks still run; the first 20 are printed singly and the last line gives the
// full count.
void lf_expectSound(const TrafficReplay& replay) {
    for (std::size_t i = 0; i < replay.failures.size() && i < 20; ++i)
        ADD_FAILURE() << replay.failures[i];
    EXPECT_TRUE(replay.failures.empty()) << replay.failures.size() << " broken invariants";
}

TEST_F(TrafficReplayTest, TheSampleCreatesItsAircraftAndRemovesThemAfterTheirTracks) {
    TrafficReplay replay;
    zeb::MAX_HOLDING_MINUTES.value = 1;
    // The last reports are due 30 s after the sample, reached up to 10 s late; then an airborne
    // aircraft is extrapolated for 8 legs of 8 s, a taxiing one holds for whole minutes above
    // MAX_HOLDING_MINUTES (up to 3 s more), and both leave through the removal queue.
    const std::int32_t end = replay.sampleEndTick() + 3000 + 1000 + std::max(8 * 800, 2 * 6000 + 300) + 2000;
    // The allowance past the sample is 3000 + 1000 + 12300 + 2000 = 18300 ticks, or 183 s: the
    // taxiing hold of 12300 outweighs the 6400 of the airborne legs.
    replay.runUntil(end);
    lf_expectSound(replay);
    // Without a lower bound, a replay that put nothing into the simulator would pass the soundness
    // check.
    EXPECT_GT(replay.maxObjects(), 20u);
    int created = 0, removedAfterTrack = 0;
    for (const auto& [hexid, t] : replay.tracks()) {
        // A negative firstInSim marks a track that never reached the simulator; it counts neither
        // as created nor as removed.
        if (t.firstInSim < 0)
            continue;
        ++created;
        EXPECT_GE(t.configuredCount, 1) << hexid << " never checked on its way in";
        if (t.removed) {
            ++removedAfterTrack;
            // lastSeen may fall short of lastDue by 20 at most: with lastDue 5000, 4980 passes and
            // 4979 fails.
            EXPECT_GE(t.lastSeen + 20, t.lastDue) << hexid << " left before its track ended";
        }
    }
    EXPECT_GT(created, 20);
    std::printf("replay: %zu tracks, %d created, %d removed, %zu objects at most, %d ticks\n", replay.tracks().size(),
                created, removedAfterTrack, replay.maxObjects(), replay.tick());
    EXPECT_EQ(removedAfterTrack, created);  // no stands: nothing stays parked
    // Aircraft may still be listed here, but one that is still InSim has to be Parked.
    for (const zeb::LiveAc& ac : zeb::liveAcs)
        EXPECT_TRUE(ac.simState != zeb::SimState::InSim || ac.motionState == zeb::MotionState::Parked) << ac.callsign;
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;
using dvtn_test::replayFields;
using dvtn_test::replayLine;

// Changes the lines whose field 1 (hexid) is one of the sample's first airborne aircraft.
Lines lf_changeEvery(Lines lines, int every, const std::function<void(std::vector<std::string>&, int)>& change) {
    int n = 0;
    for (std::string& l : lines) {
        auto f = replayFields(l);
        // The changes index fields up to 14, the time stamp, so shorter lines must be passed over.
        // Lines with altitude 0 are left alone and not counted.
        if (f.size() < 15 || f[4] == "0")
            continue;
        // The count runs across all aircraft together, and n reaches the change as a multiple of
        // every. With every = 4, n % 8 == 0 therefore picks every second changed line: 4 no, 8
        // yes, 12 no.
        if (++n % every == 0) {
            change(f, n);
            l = replayLine(f);
        }
    }
    return lines;
}

// transform takes the whole sample and returns the lines to replay instead; guidChanges becomes
// GUID_CHANGES for that run.
struct Fault {
    const char* name;
    std::function<Lines(Lines)> transform;
    bool guidChanges = true;
};

// The first line with the callsign decides, even if later lines carry it under another hexid.
std::string lf_hexidOf(const Lines& lines, const std::string& callsign) {
    for (const std::string& l : lines) {
        const auto f = replayFields(l);
        if (f.size() > 9 && f[9] == callsign)
            return f[1];
    }
    return "";
}

// The test parameter is an index into this array, so a new entry becomes a test case by itself,
// and one inserted in the middle renumbers those after it.
const Fault kFaults[] = {
    {"position jumps",
     [](Lines l) {
         // One degree of latitude is about 60 nm; the lines between the changed ones keep their
         // true positions.
         return lf_changeEvery(std::move(l), 7, [](auto& f, int) { f[2] = std::to_string(std::stod(f[2]) + 1.0); });
     }},
    {"duplicate lines",
     [](Lines l) {
         Lines out;
         for (const std::string& line : l) {
             // The copy follows its original directly, with the same time stamp.
             out.push_back(line);
             out.push_back(line);
         }
         return out;
     }},
    {"out-of-order stamps",
     [](Lines l) {
         return lf_changeEvery(std::move(l), 5, [](auto& f, int) { f[14] = std::to_string(std::stod(f[14]) - 3.0); });
     }},
    {"absurd speeds",
     [](Lines l) { return lf_changeEvery(std::move(l), 4, [](auto& f, int n) { f[8] = n % 8 == 0 ? "0" : "5000"; }); }},
    {"one hexid for two aircraft",
     [](Lines l) {
         // Both hexids are looked up before any line is rewritten. Only field 1 changes, so the
         // two aircraft keep their own callsigns, types and positions under one hexid.
         const std::string a = lf_hexidOf(l, "BAW225"), b = lf_hexidOf(l, "KLM579");
         for (std::string& line : l) {
             auto f = replayFields(line);
             if (f.size() > 1 && f[1] == b) {
                 f[1] = a;
                 line = replayLine(f);
             }
         }
         return l;
     }},
    {"a hexid back with another callsign and type",
     [](Lines l) {
         const std::string a = lf_hexidOf(l, "BAW225");
         int n = 0;
         for (std::string& line : l) {
             auto f = replayFields(line);
             // The increment stands last, so only this hexid's lines count: its first 20 stay as
             // they are and the change starts with the 21st.
             if (f.size() > 10 && f[1] == a && ++n > 20) {
                 f[9] = "EZY77";
                 f[10] = "A319";
                 line = replayLine(f);
             }
         }
         return l;
     }},
    {"one hexid past 200 reports",
     [](Lines l) {
         // 400 reports 1.1 s apart whose tracks alternate by 2 degrees: none is thinned out.
         for (int i = 0; i < 400; ++i)
             l.push_back("RTTFC,3099999,50.1," + std::to_string(8.3 + i * 0.0015) + ",12000,0,1," +
                         (i % 2 ? "92.0" : "90.0") + ",250.0,TST1,B738,D-ATST,EDDF,EGLL," +
                         std::to_string(1766318401.0 + i * 1.1) +
                         ",X,abcdef,adsb_icao,12150,12000,-1,250,0.5,0,90,90,260,18,A3,0,1013.2,-1,-1");
         return l;
     }},
    {"callsign changes with respawns",
     [](Lines l) { return lf_changeEvery(std::move(l), 9, [](auto& f, int n) { f[9] += n % 2 ? "X" : ""; }); }},
    {"callsign changes without respawns",
     [](Lines l) { return lf_changeEvery(std::move(l), 9, [](auto& f, int n) { f[9] += n % 2 ? "X" : ""; }); }, false},
};

// One faulted sample per test case: each replay drives the whole motion, which takes its time
// under the thread sanitizer.
class FaultedReplayTest : public TrafficReplayTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FaultedReplayTest, NeverDrivesAnAircraftOnABrokenTrack) {
    const Fault& fault = kFaults[GetParam()];
    SCOPED_TRACE(fault.name);
    // The last two faults apply the same change to the lines and differ only in this setting.
    zeb::GUID_CHANGES.value = fault.guidChanges;
    TrafficReplay replay(fault.transform);
    // 5000 ticks are 50 s, past the 40 s by which the last reports are reached but too short for
    // every removal, so only the invariants are checked.
    replay.runUntil(replay.sampleEndTick() + 5000);
    lf_expectSound(replay);
    std::printf("%s: %zu tracks, %zu objects at most\n", fault.name, replay.tracks().size(), replay.maxObjects());
}
INSTANTIATE_TEST_SUITE_P(Faults, FaultedReplayTest, ::testing::Range<std::size_t>(0, std::size(kFaults)));

TEST_F(TrafficReplayTest, TwoRunsGiveTheSamePoses) {
    std::uint64_t first = 0;
    {
        // The inner scope ends the first replay before the second starts, as both work on the same
        // global traffic state.
        TrafficReplay replay;
        replay.runUntil(20000);
        first = replay.poseHash();
    }
    TrafficReplay again;
    again.runUntil(20000);
    EXPECT_EQ(again.poseHash(), first);
    // Two hashes of 0 would be equal as well, so 0 is ruled out.
    EXPECT_NE(first, 0u);
}

}  // namespace
