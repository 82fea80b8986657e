// The learning's lookups by registration and by soft sighting against the literal scan of the
// stand list: random small airports through random learning (real and soft recordings, soft
// learnings with their stand choice, options put aside, re-reads that move the list), and the
// soft learning's "known at a stand" check after the index was built.
#include "traffic/stand_learning_index.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "support/logged_folder_test.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_learning.h"
#include "traffic/stand_services.h"

namespace dvtn_test {
namespace {

using namespace zeb;

constexpr double originLat = 50.0, originLon = 8.5;
// The empty entry is deliberate: options and aircraft without a registration occur in the random
// runs, and the lookup for an empty registration is compared as well.
const std::string registrations[] = {"", "D-AIBA", "D-AIBB", "D-AIBC", "D-AIBD"};
constexpr std::uint32_t hexids[] = {0x3c0001, 0x3c0002, 0x3c0003, 0x3c0004, 0x3c0005, 0x3c0006};

// The week slot the program's clock reports during these tests. It has namespace scope so that the
// lambda set as daySlotClock can read it without a capture, and each test moves time by assigning
// to it.
DaySlot now{3, 20};

// Places the park airport at the origin, where every test aircraft also stands, and turns soft
// learning on, so that neither distance nor a switch keeps an aircraft from learning.
class StandLearningIndexTest : public LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        parkAirport = {"EDDF", "FRA", originLat, originLon, 364};
        LEARN_SOFT.value = true;
        softLearningAllowed = true;
        RANDOM.value = false;
        learnedSlots.clear();
        learnedUpdates = 0;
        daySlotClock = [] { return now; };
    }
    void TearDown() override {
        // The clock is a global that outlives the fixture, so the real one goes back before the
        // next test runs.
        daySlotClock = gf_daySlotNow;
        {
            std::lock_guard lock(standListMutex);
            standList.clear();
            // The version goes up under the same lock as the change of the list, so whatever was
            // built from the old list can be told from the new one.
            ++standListVersion;
        }
        parkAirport = {};
        learnedSlots.clear();
        LoggedFolderTest::TearDown();
    }
    // Stands 30 m apart north of the origin, each a few options of random registrations.
    static void load(std::mt19937& random, int stands) {
        std::lock_guard lock(standListMutex);
        standList.clear();
        for (int i = 0; i < stands; ++i) {
            // Zero to three options per stand, so stands without options occur too. Serials run
            // from 1, because 0 marks an option that was put aside.
            std::vector<ParkPosOption> options(random() % 4);
            std::int32_t serial = 0;
            for (ParkPosOption& o : options) {
                o.registration = registrations[random() % 5];
                o.airline = "DLH";
                o.type = "A320";
                o.day = 1 + random() % 7;
                o.halfHours.set(random() % 48);
                o.serial = ++serial;
                o.real = random() % 2;
                o.fromFile = random() % 3 == 0;
            }
            // 30 m over 111120 m per degree puts the stands in a line to the north. Their 25 m
            // radius holds the 17 m half span of the test aircraft, so size rules out none of
            // them.
            standList.emplace_back("A" + std::to_string(i + 1), std::move(options),
                                   StandPose{originLat + 30.0 * i / 111120.0, originLon, 0}, 25.0, false, false, false);
            // Numbers are list positions plus one. The recording functions take the number, while
            // the lookups answer with positions counted from 0.
            standList.back().number = static_cast<std::uint32_t>(i + 1);
        }
        ++standListVersion;
    }
    static LiveAc aircraft(std::uint32_t hexid, const std::string& registration) {
        LiveAc ac;
        ac.hexid = hexid;
        // The callsign follows from the hexid, DLH61 for 0x3c0001 up to DLH66, while the
        // registration is drawn anew at each step. One hexid therefore turns up under several
        // registrations.
        ac.callsign = "DLH" + std::to_string(hexid % 100);
        ac.registration = registration;
        ac.opr = "DLH";
        ac.type = "A320";
        ac.halfSpan = 17 * nmPerMetre;
        ac.lat = originLat;
        ac.lon = originLon;
        return ac;
    }
};

// The reference answer: positions in ascending order, each once however many options match, hence
// the break. Serials are not looked at, so an option put aside still counts for its stand.
std::vector<std::uint32_t> literalStandsWithRegistration(const std::string& registration) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < standList.size(); ++i)
        for (const ParkPosOption& o : standList[i].options)
            if (o.registration == registration) {
                out.push_back(static_cast<std::uint32_t>(i));
                break;
            }
    return out;
}

std::vector<std::uint32_t> literalStandsWithSoftSighting(std::uint32_t hexid) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < standList.size(); ++i)
        if (standList[i].softSightings.count(hexid))
            out.push_back(static_cast<std::uint32_t>(i));
    return out;
}

// Every step makes one random change and then compares all five registrations and all six hexids.
// An index entry that went stale shows up at the step that caused it, and the trace names the
// seed.
TEST_F(StandLearningIndexTest, AnswersAsTheLiteralScanOnRandomAirports) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // At least one stand, since the steps take a remainder by the size of the list.
        load(random, 1 + static_cast<int>(random() % 8));
        learnedSlots.clear();
        for (int step = 0; step < 80; ++step) {
            now = {1 + static_cast<std::int32_t>(random() % 7), static_cast<std::int32_t>(random() % 48)};
            LiveAc ac = aircraft(hexids[random() % 6], registrations[random() % 5]);
            const auto number = static_cast<std::int32_t>(1 + random() % standList.size());
            switch (random() % 6) {
                case 0:
                    // The results of the recording calls are ignored: a refused recording is a
                    // valid step too, and the lookups must agree after it just the same.
                    lf_addRealParkPosOption(number, ac, random() % 2, now, random() % 2);
                    break;
                case 1:
                    lf_addSoftParkPosOption(number, ac, random() % 2, now);
                    break;
                case 2:
                    // This one chooses its own stand, so the number drawn above plays no part.
                    lf_learnSoftParkPos(ac, true);
                    break;
                case 3: {  // the static parking puts an option aside
                    // Changed in place, with no new list version. The option keeps its
                    // registration, so the stand must still be found by it.
                    Stand& s = standList[static_cast<std::size_t>(number - 1)];
                    if (!s.options.empty())
                        s.options[random() % s.options.size()].serial = 0;
                    break;
                }
                case 4:
                    lf_addNewParkPosOption(standList[static_cast<std::size_t>(number - 1)], ac, random() % 2, now,
                                           ac.callsign, ac.registration);
                    break;
                default: {  // a re-read into new storage
                    std::lock_guard lock(standListMutex);
                    // Copy and move give the list new storage with equal content. Pointers into
                    // the old stands or options would dangle now, and only the raised version
                    // tells of it.
                    std::vector<Stand> copy = standList;
                    standList = std::move(copy);
                    ++standListVersion;
                    break;
                }
            }
            for (const std::string& r : registrations)
                ASSERT_EQ(lf_standsWithRegistration(r), literalStandsWithRegistration(r)) << "step " << step << r;
            for (const std::uint32_t h : hexids)
                ASSERT_EQ(lf_standsWithSoftSighting(h), literalStandsWithSoftSighting(h)) << "step " << step << h;
        }
    }
}

// An aircraft recorded at a stand while the index was in use, or in a list re-read since, is
// known there: its soft learning records nothing; an unknown one still learns.
TEST_F(StandLearningIndexTest, KnownAtAStandAfterTheIndexWasBuilt) {
    std::mt19937 random(3);
    // Only empties the list and raises the version. The stands added below have no options, so
    // nobody is known at the start.
    load(random, 0);
    {
        std::lock_guard lock(standListMutex);
        for (int i = 0; i < 3; ++i) {
            standList.emplace_back("B" + std::to_string(i + 1), std::vector<ParkPosOption>{},
                                   StandPose{originLat + 30.0 * i / 111120.0, originLon, 0}, 25.0, false, false, false);
            standList.back().number = static_cast<std::uint32_t>(i + 1);
        }
        ++standListVersion;
    }
    now = {3, 20};
    lf_learnSoftParkPos(aircraft(hexids[0], "D-AIBA"), true);
    ASSERT_EQ(learnedUpdates, 1);
    const LiveAc known = aircraft(hexids[1], "D-AIBB");
    // Recorded for slot 21 while the clock says 20: an aircraft known at a stand in the next
    // half-hour counts as known as well.
    ASSERT_TRUE(lf_addRealParkPosOption(3, known, false, {3, 21}, false));
    ASSERT_EQ(learnedUpdates, 2);
    lf_learnSoftParkPos(known, true);
    EXPECT_EQ(learnedUpdates, 2);
    {
        std::lock_guard lock(standListMutex);
        std::vector<Stand> copy = standList;
        standList = std::move(copy);
        ++standListVersion;
    }
    // Without remembered learnings, the refusal below can only come from the recorded option found
    // in the moved list.
    learnedSlots.clear();
    lf_learnSoftParkPos(known, true);
    EXPECT_EQ(learnedUpdates, 2);
    // The counter-check: an aircraft that is nowhere recorded still learns, so the unchanged count
    // above does not mean that learning has stopped.
    lf_learnSoftParkPos(aircraft(hexids[2], "D-AIBC"), true);
    EXPECT_EQ(learnedUpdates, 3);
}

}  // namespace
}  // namespace dvtn_test
