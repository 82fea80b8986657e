// The weekly stand-use learning: real recordings with their new options and sightings, the
// back-fill of skipped half-hours on one day and across midnight (also Sunday to Monday), options
// of the park file left alone, callsigns, week slots the learning refuses, and the soft learning
// of an aircraft whose track ends near the park airport.
#include "traffic/stand_learning.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/window_status.h"
#include "simlink/user_aircraft.h"
#include "support/logged_folder_test.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_services.h"

namespace dvtn_test {
namespace {

using namespace zeb;

constexpr double originLat = 50.0, originLon = 8.5;
constexpr double metresPerDegreeLat = 111120.0;
constexpr std::uint32_t hexid = 0x3c6444;

ParkPosOption option(std::uint32_t day, std::initializer_list<int> slots, std::int32_t serial,
                     const std::string& reg = "D-AIBC", std::uint32_t real = 1, std::uint32_t fromFile = 0) {
    ParkPosOption o;
    o.airline = "DLH";
    o.type = "A320";
    o.registration = reg;
    o.day = day;
    o.serial = serial;
    o.real = real;
    o.fromFile = fromFile;
    for (int s : slots)
        o.halfHours.set(static_cast<std::size_t>(s));
    return o;
}

std::vector<int> slotsOf(const ParkPosOption& o) {
    std::vector<int> out;
    for (int i = 0; i < slotsPerDay; ++i)
        if (o.halfHours.test(static_cast<std::size_t>(i)))
            out.push_back(i);
    return out;
}

class StandLearningTest : public LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        learnedSlots.clear();
        learnedUpdates = 0;
        mainWindow.parkUpdates.store(0);
        parkAirport = {"EDDF", "FRA", originLat, originLon, 364};
        LEARN_SOFT.value = true;
        softLearningAllowed = true;
        RANDOM.value = false;
        ac.callsign = "DLH4AB";
        ac.registration = "D-AIBC";
        ac.opr = "DLH";
        ac.type = "A320";
        ac.hexid = hexid;
        ac.halfSpan = 17 * nmPerMetre;
        ac.lat = originLat;
        ac.lon = originLon;
        ac.agl = 0;
        load(2);
    }
    void TearDown() override {
        std::lock_guard lock(standListMutex);
        standList.clear();
        ++standListVersion;
        parkAirport = {};
        learnedSlots.clear();
        LoggedFolderTest::TearDown();
    }
    // n stands 30 m apart north of the origin, 25 m radius, numbered 1..n.
    static void load(int n) {
        std::lock_guard lock(standListMutex);
        standList.clear();
        for (int i = 0; i < n; ++i) {
            standList.emplace_back("A" + std::to_string(i + 1), std::vector<ParkPosOption>{},
                                   StandPose{originLat + 30.0 * i / metresPerDegreeLat, originLon, 0}, 25.0, false,
                                   false, false);
            standList.back().number = static_cast<std::uint32_t>(i + 1);
        }
        ++standListVersion;
    }
    static Stand& stand(std::size_t i = 0) { return standList[i]; }
    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    LiveAc ac;
};

TEST_F(StandLearningTest, ANewRealOptionTakesTheNextSerialAndASecondRecordInTheHalfHourCountsNothing) {
    // A put-aside option (serial 0) at the end stays; the new serial is one above the largest.
    stand().options = {option(2, {20}, 3, "D-OTHR"), option(2, {20}, 0, "D-OTHR")};
    ac.callsign = "DLH4AB_";
    EXPECT_TRUE(lf_addRealParkPosOption(1, ac, false, {2, 20}, false));
    ASSERT_EQ(stand().options.size(), 3u);
    const ParkPosOption& o = stand().options[2];
    EXPECT_EQ(o.serial, 4);
    EXPECT_EQ(o.day, 2u);
    EXPECT_EQ(o.callsign1, "DLH4AB");
    EXPECT_EQ(o.airline, "DLH");
    EXPECT_EQ(o.real, 1u);
    EXPECT_EQ(o.fromFile, 0u);
    EXPECT_EQ(slotsOf(o), std::vector<int>{20});
    ASSERT_EQ(stand().realSightings.count(hexid), 1u);
    EXPECT_EQ(stand().realSightings.at(hexid).serial, 4);
    EXPECT_EQ(learnedUpdates, 1);
    EXPECT_EQ(mainWindow.parkUpdates.load(), 1);

    EXPECT_FALSE(lf_addRealParkPosOption(1, ac, false, {2, 20}, false));
    EXPECT_EQ(learnedUpdates, 1);
    // Nothing for an unknown stand, an empty registration or callsign.
    EXPECT_FALSE(lf_addRealParkPosOption(9, ac, false, {2, 21}, false));
    LiveAc noReg = ac;
    noReg.registration.clear();
    EXPECT_FALSE(lf_addRealParkPosOption(1, noReg, false, {2, 21}, false));
    EXPECT_EQ(learnedUpdates, 1);
}

// A sighting at `last` continued by a confirming report at `now` (track, forget): the skipped
// half-hours of up to five are filled in; across midnight the ones before it go into the option
// of the previous day the aircraft was recorded in, the ones after it into today's.
TEST_F(StandLearningTest, BackFillOfSkippedHalfHours) {
    struct Case {
        const char* name;
        DaySlot last, now;
        std::vector<int> lastDay, today;  // the slots of the two options afterwards
    };
    const Case cases[] = {
        {"10:00 then 11:30", {1, 20}, {1, 23}, {20, 21, 22, 23}, {}},
        {"10:00 then 13:30: too long", {1, 20}, {1, 27}, {20, 27}, {}},
        {"a later slot of the day before is no recent sighting", {1, 46}, {1, 1}, {1, 46}, {}},
        {"across midnight", {1, 46}, {2, 1}, {46, 47}, {0, 1}},
        {"Sunday to Monday", {7, 45}, {1, 0}, {45, 46, 47}, {0}},
        {"from 23:30 to 01:00", {3, 47}, {4, 2}, {47}, {0, 1, 2}},
        {"two days later", {1, 46}, {3, 1}, {46}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(2);
        learnedSlots.clear();
        // The aircraft arrives at `last` (a new option and sighting) ...
        ASSERT_TRUE(lf_addRealParkPosOption(1, ac, false, c.last, false));
        // ... and today's option exists when the report comes in (learned earlier this day).
        if (c.now.day != c.last.day)
            stand().options.push_back(option(static_cast<std::uint32_t>(c.now.day), {}, 2));
        ASSERT_TRUE(lf_addRealParkPosOption(1, ac, true, c.now, true));
        EXPECT_EQ(slotsOf(stand().options[0]), c.lastDay);
        if (c.now.day != c.last.day)
            EXPECT_EQ(slotsOf(stand().options[1]), c.today);
        else
            EXPECT_EQ(stand().options.size(), 1u);
        EXPECT_EQ(stand().realSightings.count(hexid), 0u) << "forget ends the sighting";
    }
}

TEST_F(StandLearningTest, AcrossMidnightWithoutThePreviousDaysOptionFillsOnlyToday) {
    ASSERT_TRUE(lf_addRealParkPosOption(1, ac, false, {1, 46}, false));
    // The option of the sighting was put aside and another aircraft's took its number.
    stand().options[0].registration = "D-OTHR";
    stand().options.push_back(option(2, {}, 2));
    ASSERT_TRUE(lf_addRealParkPosOption(1, ac, true, {2, 2}, false));
    EXPECT_EQ(slotsOf(stand().options[0]), std::vector<int>{46});
    EXPECT_EQ(slotsOf(stand().options[1]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(stand().options[1].callsign1, "DLH4AB");
    // Without forget the sighting continues from now.
    ASSERT_EQ(stand().realSightings.count(hexid), 1u);
    EXPECT_EQ(stand().realSightings.at(hexid).slot, (DaySlot{2, 2}));
    EXPECT_EQ(stand().realSightings.at(hexid).serial, 2);
}

TEST_F(StandLearningTest, OptionsOfTheParkFileAreNeverChanged) {
    stand().options = {option(1, {10}, 1, "D-AIBC", 1, 1)};
    EXPECT_FALSE(lf_addRealParkPosOption(1, ac, false, {1, 11}, false));
    EXPECT_FALSE(lf_addRealParkPosOption(1, ac, true, {1, 12}, true));
    EXPECT_EQ(stand().options.size(), 1u);
    EXPECT_EQ(slotsOf(stand().options[0]), std::vector<int>{10});
    EXPECT_EQ(learnedUpdates, 0);
}

TEST_F(StandLearningTest, CallsignsOfAnOption) {
    stand().options = {option(1, {}, 1)};
    struct Case {
        const char* callsign;
        const char* cs1;
        const char* cs2;
    };
    const Case cases[] = {{"DLH1_", "DLH1", ""},
                          {"DLH1", "DLH1", ""},
                          {"DLH2", "DLH1", "DLH2"},
                          {"", "DLH1", "DLH2"},
                          {"DLH3", "DLH1", "DLH3"}};
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callsign);
        EXPECT_TRUE(stand().markOptionSlot({1, slot++}, 1, c.callsign));
        EXPECT_EQ(stand().options[0].callsign1, c.cs1);
        EXPECT_EQ(stand().options[0].callsign2, c.cs2);
    }
    EXPECT_FALSE(stand().markOptionSlot({1, 7}, 0, "X")) << "serial 0 names no option";
    EXPECT_FALSE(stand().markOptionSlot({1, 7}, 5, "X"));
    EXPECT_FALSE(stand().markOptionSlot({1, 48}, 1, "X"));
    EXPECT_TRUE(logHas("===> Update Option exception day=1 hh=48 "));
    EXPECT_EQ(stand().options[0].callsign2, "DLH3");
}

TEST_F(StandLearningTest, WeekSlotsOutsideTheWeekChangeNothing) {
    stand().options = {option(1, {10}, 1)};
    stand().realSightings[hexid] = {{1, 9}, 1};
    for (const DaySlot bad : {DaySlot{1, 48}, DaySlot{1, -1}, DaySlot{0, 10}, DaySlot{8, 10}, DaySlot{0, 0}}) {
        SCOPED_TRACE(lf_daySlotText(bad));
        EXPECT_FALSE(lf_addRealParkPosOption(1, ac, true, bad, true));
        EXPECT_FALSE(lf_addSoftParkPosOption(1, ac, true, bad));
        EXPECT_TRUE(logHas(fmt::format("===> lf_addRealParkPosOption: hh_now: {}, ", bad.slot)));
        EXPECT_TRUE(logHas(fmt::format("===> lf_addSoftParkPosOption: hh_now: {}, ", bad.slot)));
        ASSERT_EQ(stand().options.size(), 1u);
        EXPECT_EQ(slotsOf(stand().options[0]), std::vector<int>{10});
        EXPECT_EQ(stand().realSightings.count(hexid), 1u);
        EXPECT_TRUE(stand().softSightings.empty());
    }
    EXPECT_EQ(learnedUpdates, 0);
}

TEST_F(StandLearningTest, WeekArithmeticAtItsEdges) {
    struct Case {
        DaySlot t;
        int back;
        DaySlot expected;
    };
    for (const Case c :
         {Case{{3, 10}, 4, {3, 6}}, Case{{3, 1}, 2, {2, 47}}, Case{{1, 0}, 1, {7, 47}}, Case{{1, 2}, 50, {7, 0}}}) {
        SCOPED_TRACE(lf_daySlotText(c.t));
        EXPECT_EQ(gf_daySlotBefore(c.t, c.back), c.expected);
    }
}

// The soft learning: an aircraft whose track ends near the park airport without a stand gets the
// stand it would have chosen, once in 1.5 hours; the skipped cases learn nothing.
TEST_F(StandLearningTest, SoftLearningOfATrackEndingNearTheAirport) {
    daySlotClock = [] { return DaySlot{4, 30}; };
    lf_learnSoftParkPos(ac, true);
    ASSERT_EQ(stand().options.size(), 1u);
    EXPECT_EQ(stand().options[0].real, 0u);
    EXPECT_EQ(slotsOf(stand().options[0]), std::vector<int>{30});
    EXPECT_EQ(stand().softSightings.count(hexid), 1u);
    ASSERT_EQ(learnedSlots.size(), 1u);
    EXPECT_EQ(learnedSlots[0].slot, 30);
    EXPECT_EQ(learnedUpdates, 1);
    // Its sighting at the stand continues, with the half-hour between filled in.
    daySlotClock = [] { return DaySlot{4, 32}; };
    lf_learnSoftParkPos(ac, true);
    EXPECT_EQ(slotsOf(stand().options[0]), (std::vector<int>{30, 31, 32}));
    EXPECT_EQ(learnedSlots[0].slot, 32);
    EXPECT_EQ(learnedUpdates, 2);
    // Twice in one half-hour: the second learns nothing (the sighting is now, the last learned
    // slot too).
    lf_learnSoftParkPos(ac, true);
    EXPECT_EQ(learnedUpdates, 2);
    // Another aircraft with no registration learns too, an option of its own.
    LiveAc other = ac;
    other.hexid = hexid + 1;
    other.registration.clear();
    lf_learnSoftParkPos(other, true);
    EXPECT_EQ(learnedUpdates, 3);
    EXPECT_EQ(learnedSlots.size(), 2u);
    daySlotClock = gf_daySlotNow;
}

TEST_F(StandLearningTest, SoftLearningSkips) {
    struct Case {
        const char* name;
        double northNm;
        double agl;
        bool notAirborne;
        std::int32_t standId;
        bool knownAt47;  // a real option of the registration holds slot 0 (the half-hour after 47)
        bool learned;
    };
    const Case cases[] = {
        {"learned", 4.9, 0, true, 0, false, true},
        {"5.1 nm away", 5.1, 0, true, 0, false, false},
        {"airborne at 2500 ft", 1, 2500, false, 0, false, false},
        {"airborne at 2499 ft", 1, 2499, false, 0, false, true},
        {"holds a stand", 1, 0, true, 2, false, false},
        {"known at a stand the next half-hour", 1, 0, true, 0, true, false},
    };
    daySlotClock = [] { return DaySlot{5, 47}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(2);
        learnedSlots.clear();
        learnedUpdates = 0;
        if (c.knownAt47)
            stand(1).options = {option(5, {0}, 1)};
        ac.lat = originLat + c.northNm / 60.0;
        ac.agl = c.agl;
        ac.standId = c.standId;
        lf_learnSoftParkPos(ac, c.notAirborne);
        EXPECT_EQ(learnedUpdates, c.learned ? 1 : 0);
    }
    ac.lat = originLat;
    ac.standId = 0;
    load(2);
    learnedSlots.clear();
    for (auto off : {+[] {
                         LEARN_SOFT.value = false;
                         softLearningAllowed = true;
                     },
                     +[] {
                         LEARN_SOFT.value = true;
                         softLearningAllowed = false;
                     }}) {
        off();
        lf_learnSoftParkPos(ac, true);
    }
    EXPECT_EQ(learnedUpdates, 0);
    daySlotClock = gf_daySlotNow;
}

}  // namespace
}  // namespace dvtn_test
