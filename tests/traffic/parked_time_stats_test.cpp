// Coupled callsigns around the current half-hour, the parked half-hours across the week's wrap,
// and the counts and average parked hours of statics and live parked aircraft.
#include "traffic/parked_time_stats.h"

#include <gtest/gtest.h>

#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/run_clock.h"
#include "base/window_status.h"
#include "traffic/aircraft_records.h"

namespace {

using namespace zeb;

// One plan option that holds a single half-hour of one day. Real and serial are set to 1 so that
// the option counts; a test that needs one put aside sets serial to 0 afterwards.
ParkPosOption option(const std::string& airline, const std::string& cs1, const std::string& cs2, std::uint32_t day,
                     int slot) {
    ParkPosOption o;
    o.airline = airline;
    o.type = "A320";
    o.callsign1 = cs1;
    o.callsign2 = cs2;
    o.day = day;
    o.real = 1;
    o.serial = 1;
    o.halfHours.set(static_cast<std::size_t>(slot));
    return o;
}

// The code under test reads global lists and settings, so they are emptied both before and after
// each test. Some tests also call reset between their cases, because stands adds to the list and
// does not replace it.
class ParkedStatsTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        {
            std::lock_guard lock(standListMutex);
            standList.clear();
            ++standListVersion;
        }
        staticAcs.clear();
        liveAcs.clear();
        WEEK.value = false;
        avgStaticParkedHours = 0;
        avgLiveParkedHours = 0;
        currentDaySlot.store({});
    }
    // Adds one stand with these options. A second call in the same test adds another stand beside
    // the first, also named A1.
    static void stands(std::vector<ParkPosOption> options) {
        std::lock_guard lock(standListMutex);
        standList.emplace_back("A1", std::move(options), StandPose{50, 8, 0}, 20, false, false, false);
    }
    static LiveAc aircraft(const std::string& callsign, std::int32_t category = 2) {
        LiveAc a;
        a.callsign = callsign;
        a.opr = "DLH";
        a.category = category;
        return a;
    }
    // callsign1:callsign2 the aircraft took, "-" when none
    static std::string coupled(DaySlot now, const std::string& callsign, std::int32_t category = 2) {
        // The search writes what it finds into the aircraft, so a local one is enough and no list
        // is touched.
        LiveAc a = aircraft(callsign, category);
        lf_searchForCoupledCsAroundThisTime(now, a);
        return a.callsign1.empty() && a.callsign2.empty() ? "-" : a.callsign1 + ":" + a.callsign2;
    }
};

// The window reaches 14 half-hours either way for category 3 and 10 for category 2. At slot 3,
// option slot 17 is 14 ahead and found, 18 is not; at slot 40, option slot 26 is 14 back and
// found, 25 is not. For category 2, slot 13 is 10 ahead and found, 14 is not.
TEST_F(ParkedStatsTest, CoupledCallsignWindowIsWiderForHeavies) {
    struct Case {
        int optionSlot, now, category;
        bool found;
    };
    for (const Case c : {Case{17, 3, 3, true}, Case{18, 3, 3, false}, Case{13, 3, 2, true}, Case{14, 3, 2, false},
                         Case{26, 40, 3, true}, Case{25, 40, 3, false}, Case{47, 40, 2, true}, Case{0, 3, 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.optionSlot << " at " << c.now << " cat " << c.category);
        reset();
        stands({option("DLH", "DLH4AB", "DLH5CD", 2, c.optionSlot)});
        EXPECT_EQ(coupled({2, c.now}, "DLH5CD", c.category), c.found ? "DLH4AB:DLH5CD" : "-");
    }
}

TEST_F(ParkedStatsTest, CoupledCallsignNeedsAPairAirlineDayAndCountedOption) {
    // Serial 0 puts this option aside, although its airline, day and callsigns would fit.
    ParkPosOption aside = option("DLH", "DLH1", "DLH2", 1, 10);
    aside.serial = 0;
    // Each option fails for a single reason: no second callsign, another airline, another day, or
    // being put aside.
    stands({option("DLH", "DLH1", "", 1, 10), option("BAW", "DLH1", "BAW9", 1, 10), option("DLH", "DLH1", "X", 2, 10),
            aside});
    EXPECT_EQ(coupled({1, 10}, "DLH1"), "-");
    // The stand added here holds fitting pairs, so the same question as before now has an answer.
    stands({option("DLH", "ABC123", "ABC124", 1, 10), option("DLH", "DLH1", "DLH2", 1, 10)});
    EXPECT_EQ(coupled({1, 10}, "DLH1"), "DLH1:DLH2");
    // One trailing underscore is ignored when callsigns are compared; with two, as in the next
    // check, nothing matches.
    EXPECT_EQ(coupled({1, 10}, "ABC123_"), "ABC123:ABC124");
    EXPECT_EQ(coupled({1, 10}, "ABC123__"), "-");
    EXPECT_EQ(coupled({1, 10}, ""), "-");
    EXPECT_EQ(coupled({0, 60}, "DLH1"), "-");  // an unknown time finds nothing
}

TEST_F(ParkedStatsTest, ParkedHalfHoursAcrossMidnightAndTheWeek) {
    struct Case {
        DaySlot park, now;
        int expected;
    };
    // From day 7 slot 46 to day 1 slot 2 the week wraps: 2 half-hours to midnight and 2 after it
    // give 4. Starting a day earlier gives 0, as does a parking time just after the present one.
    // Five whole days count as 5 x 48 = 240, but the 332 half-hours from day 1 slot 2 to day 7
    // slot 46 give 0.
    for (const Case c :
         {Case{{7, 46}, {1, 2}, 4}, Case{{6, 46}, {1, 2}, 0}, Case{{3, 47}, {4, 1}, 2}, Case{{3, 10}, {3, 10}, 0},
          Case{{3, 10}, {3, 9}, 0}, Case{{1, 2}, {7, 46}, 0}, Case{{2, 0}, {7, 0}, 240}}) {
        SCOPED_TRACE(testing::Message() << c.park.day << "/" << c.park.slot << " " << c.now.day << "/" << c.now.slot);
        EXPECT_EQ(lf_parkedHalfHours(c.park, c.now), c.expected);
    }
}

TEST_F(ParkedStatsTest, CountsAndAveragesOfStaticsAndLiveParked) {
    currentDaySlot.store({2, 10});
    // Parked 2 and 4 half-hours ago: 6 half-hours are 3 hours, over two aircraft 1.5, and the
    // added 0.5 makes the 2.0 expected below.
    for (int back : {2, 4}) {
        SimAc s;
        s.simState = SimState::InSim;
        s.parkSlot = {2, 10 - back};
        staticAcs.push_back(s);
    }
    // Still waiting to be created, so it must not enter the count.
    SimAc queued;
    queued.simState = SimState::CreateQueued;
    staticAcs.push_back(queued);
    EXPECT_EQ(gf_countStatics(false), 2);
    EXPECT_EQ(avgStaticParkedHours, 0.0f);  // no average asked
    EXPECT_EQ(gf_countStatics(true), 2);
    EXPECT_EQ(avgStaticParkedHours, 2.0f);  // 6 / 4 + 0.5
    EXPECT_EQ(mainWindow.avgStaticHours.load(), 2.0f);
    // A static being removed is still counted, which is why the next count stays at 2.
    staticAcs[1].simState = SimState::Removing;
    // Parking this one since slot 0 would raise the average if it were worked out again, so an
    // unchanged 2.0 shows that it was not.
    staticAcs[0].parkSlot = {2, 0};
    WEEK.value = true;
    EXPECT_EQ(gf_countStatics(true), 2);
    EXPECT_EQ(avgStaticParkedHours, 2.0f);  // WEEK on: the average stays
    WEEK.value = false;
    staticAcs.clear();
    // Without statics the average is 0, not the 0.5 that is otherwise added, and nothing is
    // divided by the count of zero.
    EXPECT_EQ(gf_countStatics(true), 0);
    EXPECT_EQ(avgStaticParkedHours, 0.0f);

    // Three copies that differ in one state each: parked in the simulator, taxiing, and being
    // removed. Just the first counts, so here, unlike with the statics, an aircraft being removed
    // is left out.
    LiveAc parked = aircraft("DLH1");
    parked.motionState = MotionState::Parked;
    parked.simState = SimState::InSim;
    parked.parkSlot = {2, 9};
    liveAcs.push_back(parked);
    LiveAc taxiing = parked;
    taxiing.motionState = MotionState::Taxi;
    liveAcs.push_back(taxiing);
    LiveAc gone = parked;
    gone.simState = SimState::Removing;
    liveAcs.push_back(gone);
    WEEK.value = true;  // plays no part for the live aircraft
    EXPECT_EQ(gf_countLiveParked(true), 1);
    EXPECT_EQ(avgLiveParkedHours, 1.0f);  // 1 / 2 + 0.5
    EXPECT_EQ(mainWindow.avgLiveParkedHours.load(), 1.0f);
}

}  // namespace
