// Leaving a park airport saves what was learned there in its learned file: where the reader looks
// for it (its publisher's folder made on the first save), with the learned options of the stands
// (also those the static parking put aside) and without the park file's own, and the next load
// merges them back. The message tells the number of updates; a refused publisher name is no
// success. Saves killed at random moments leave every file whole; a damaged learned file is kept
// aside and learning goes on.
#include "traffic/learned_save.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "airportdata/airport_table.h"
#include "airportdata/apf_writer.h"
#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/folders.h"
#include "simlink/user_aircraft.h"
#include "support/child_process.h"
#include "support/logged_folder_test.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airport_updates.h"
#include "traffic/stand_learning.h"

namespace dvtn_test {
namespace {

using namespace zeb;
namespace fs = std::filesystem;

constexpr char kParkFile[] = "airports/my_thirdparty/EDDF.xml";

std::string parkFileText(const std::string& publisher) {
    return "<?xml version=\"1.0\"?>\n<meta><info name=\"author\" value=\"Dorvantine\"/><info name=\"version\" "
           "value=\"10.9.8\"/><info name=\"date\" value=\"Dec 26, 2026\"/></meta>\n"
           "<parameters><parameter name=\"airport_name\" value=\"Frankfurt\"/><parameter name=\"publisher\" value=\"" +
           publisher +
           "\"/><parameter name=\"altitude\" value=\"364\"/></parameters>\n<parkpositions>"
           "<parkpos id=\"A1\" latitude=\"50.040000\" longitude=\"8.560000\" heading=\"90.0\" radius=\"20.0\" "
           "cargo=\"false\" ramp=\"false\"><opt reg=\"D-AFIL\" airl=\"DLH\" type=\"A320\" day=\"2\" hh=\"10,11\" "
           "cs=\"DLH1\"/></parkpos>"
           "<parkpos id=\"A2\" latitude=\"50.041000\" longitude=\"8.560000\" heading=\"90.0\" radius=\"20.0\" "
           "cargo=\"false\" ramp=\"false\"/>"
           "<parkpos id=\"A3\" latitude=\"50.042000\" longitude=\"8.560000\" heading=\"90.0\" radius=\"20.0\" "
           "cargo=\"false\" ramp=\"false\"/></parkpositions>\n";
}

LiveAc parkedAircraft(std::uint32_t hexid, const std::string& callsign, const std::string& reg) {
    LiveAc ac;
    ac.hexid = hexid;
    ac.callsign = callsign;
    ac.registration = reg;
    ac.opr = "DLH";
    ac.type = "A320";
    return ac;
}

std::vector<int> slotsOf(const ParkPosOption& o) {
    std::vector<int> out;
    for (int i = 0; i < slotsPerDay; ++i)
        if (o.halfHours.test(static_cast<std::size_t>(i)))
            out.push_back(i);
    return out;
}

class LearnedSaveTest : public LoggedFolderTest {
  protected:
    void SetUp() override {
        LoggedFolderTest::SetUp();
        airportTable = {{"EDDF", "FRA", 50.0333, 8.5706, 364}};
        airportTableRead = true;
        for (const auto& f :
             {learnedStockFolder(), learnedParvolanFolder(), learnedThirdpartyFolder(), myThirdpartyFolder()})
            fs::create_directories(f);
        userOnGroundValid.store(false);
        learnedUpdates = 0;
        apfSettingsChanged.store(false);
    }
    void TearDown() override {
        lf_leaveParkAirport();
        airportTable.clear();
        airportTableRead = false;
        LoggedFolderTest::TearDown();
    }
    // Makes EDDF the park airport and loads its file; "" when it loaded.
    static std::string loadEddf() {
        EXPECT_TRUE(lf_setParkAirport("EDDF"));
        return lf_readParkedFile();
    }
    static Stand& standNamed(const std::string& id) {
        for (Stand& s : standList)
            if (s.id == id)
                return s;
        throw std::runtime_error("no stand " + id);
    }
    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(LearnedSaveTest, LeavingSavesTheLearnedOptionsAndTheNextLoadMergesThemBack) {
    folder.write(kParkFile, parkFileText("Some Publisher"));
    ASSERT_EQ(loadEddf(), "");
    const fs::path learned = "airports/learned/thirdparty/Some Publisher/EDDF.xml";
    EXPECT_EQ(apfLearnedPath, learned);
    ASSERT_FALSE(fs::exists(learned.parent_path()));
    // A1: a learned option beside the file's; A2: a learned option the static parking put aside;
    // A3 unchanged.
    ASSERT_TRUE(lf_addRealParkPosOption(1, parkedAircraft(11, "DLH4AB_", "D-AIBC"), false, {2, 20}, false));
    ASSERT_TRUE(lf_addRealParkPosOption(1, parkedAircraft(11, "DLH4AB", "D-AIBC"), false, {2, 21}, false));
    ASSERT_TRUE(lf_addRealParkPosOption(2, parkedAircraft(12, "BAW9", "G-EUPT"), false, {7, 47}, false));
    standNamed("A2").options[0].serial = 0;
    ASSERT_EQ(learnedUpdates, 3);

    lf_leaveParkAirport();
    EXPECT_TRUE(logHas(fmt::format("\"{}\" saved with 3 updates ", learned.generic_string())));
    ASSERT_TRUE(fs::exists(learned));
    EXPECT_EQ(learnedUpdates, 0);

    ASSERT_EQ(loadEddf(), "");
    const Stand& a1 = standNamed("A1");
    ASSERT_EQ(a1.options.size(), 2u);
    EXPECT_EQ(a1.options[0].fromFile, 1u);
    EXPECT_EQ(a1.options[0].registration, "D-AFIL");
    EXPECT_EQ(a1.options[1].fromFile, 0u);
    EXPECT_EQ(a1.options[1].registration, "D-AIBC");
    EXPECT_EQ(a1.options[1].callsign1, "DLH4AB");
    EXPECT_EQ(a1.options[1].day, 2u);
    EXPECT_EQ(slotsOf(a1.options[1]), (std::vector<int>{20, 21}));
    const Stand& a2 = standNamed("A2");
    ASSERT_EQ(a2.options.size(), 1u) << "the option put aside is saved too";
    EXPECT_EQ(a2.options[0].registration, "G-EUPT");
    EXPECT_EQ(a2.options[0].day, 7u);
    EXPECT_EQ(slotsOf(a2.options[0]), std::vector<int>{47});
    EXPECT_NE(a2.options[0].serial, 0);
    EXPECT_TRUE(standNamed("A3").options.empty());

    // Saving again without changes writes the same stands (the file's own options left out).
    const auto stands = [&] {
        const std::string text = TestFolder::read(learned);
        return text.substr(std::min(text.find("<parkpositions>"), text.size()));
    };
    const std::string before = stands();
    learnedUpdates = 1;
    lf_leaveParkAirport();
    EXPECT_TRUE(logHas("saved with 1 update "));
    EXPECT_EQ(stands(), before);
}

TEST_F(LearnedSaveTest, MessagesOfTheSave) {
    struct Case {
        const char* publisher;
        int updates;
        bool settingsChanged;
        const char* message;
    };
    const Case cases[] = {
        {"stock", 1, false, "\"airports/learned/thirdparty/stock/EDDF.xml\" saved with 1 update "},
        {"Northwind", 0, true, "saved with 0 updates and one or more parameter changes"},
        {"..", 2, false, "saving \"EDDF.xml\" did not succeed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.publisher);
        folder.write(kParkFile, parkFileText(c.publisher));
        ASSERT_EQ(loadEddf(), "");
        learnedUpdates = c.updates;
        apfSettingsChanged.store(c.settingsChanged);
        lf_leaveParkAirport();
        EXPECT_TRUE(logHas(c.message));
        EXPECT_FALSE(apfSettingsChanged.load());
    }
    // Only a setting changed: the file holds the settings and no stand.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("airports/learned/thirdparty/Northwind/EDDF.xml"));
    EXPECT_FALSE(doc.child("parkpositions").child("parkpos"));
    EXPECT_FALSE(fs::exists("airports/learned/thirdparty/../EDDF.xml"));
}

// A handmade airport writes every stand with all its options and its quality factors.
TEST_F(LearnedSaveTest, AHandmadeAirportWritesEveryStand) {
    folder.write(kParkFile, parkFileText("Some Publisher"));
    ASSERT_EQ(loadEddf(), "");
    apfHandmade = true;
    learnedUpdates = 1;
    lf_leaveParkAirport();
    EXPECT_TRUE(logHas(" handmade \"airports/learned/thirdparty/Some Publisher/EDDF.xml\" saved with 1 update "));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("airports/learned/thirdparty/Some Publisher/EDDF.xml"));
    const auto stands = doc.child("parkpositions").children("parkpos");
    EXPECT_EQ(std::distance(stands.begin(), stands.end()), 3);
    EXPECT_TRUE(doc.child("parkpositions").find_child_by_attribute("parkpos", "id", "A1").child("opt"));
    EXPECT_TRUE(doc.child("parameters").find_child_by_attribute("parameter", "name", "Qf_real"));
}

// A damaged learned file is kept as EDDF.0.xml; the airport loads, learns, and leaving it saves a
// new learned file.
TEST_F(LearnedSaveTest, ADamagedLearnedFileIsKeptAsideAndLearningGoesOn) {
    folder.write(kParkFile, parkFileText("Some Publisher"));
    const std::string learned = "airports/learned/thirdparty/Some Publisher/EDDF.xml";
    folder.write(learned, "<?xml version=\"1.0\"?>\n<parameters><parameter name=");
    ASSERT_EQ(loadEddf(), "");
    EXPECT_TRUE(fs::exists("airports/learned/thirdparty/Some Publisher/EDDF.0.xml"));
    EXPECT_EQ(standList.size(), 3u);
    ASSERT_TRUE(lf_addRealParkPosOption(3, parkedAircraft(11, "DLH4AB", "D-AIBC"), false, {1, 0}, false));
    lf_leaveParkAirport();
    ASSERT_EQ(loadEddf(), "");
    ASSERT_EQ(standNamed("A3").options.size(), 1u);
    EXPECT_EQ(standNamed("A3").options[0].registration, "D-AIBC");
}

// The child's loop: the learned file and my_park_airports.txt saved again and again, each time in
// the other of two versions. Runs only when the kill test starts this program with
// DVTN_SAVE_LOOP set, in the kill test's folder.
TEST(LearnedSaveChild, SaveLoop) {
    if (!std::getenv("DVTN_SAVE_LOOP"))
        GTEST_SKIP() << "the kill test's child";
    airportTable = {{"EDDF", "FRA", 50.0333, 8.5706, 364}, {"EHAM", "AMS", 52.3086, 4.7639, -11}};
    airportTableRead = true;
    for (unsigned k = 0;; ++k) {
        ApfData data;
        data.icao = "EDDF";
        data.airportName = "Frankfurt";
        data.publisher = "Some Publisher";
        for (unsigned i = 0; i < 200 + 300 * (k % 2); ++i)
            data.stands.emplace_back("S" + std::to_string(i), std::vector<ParkPosOption>{},
                                     StandPose{50.0 + i * 1e-4, 8.5, 0}, 20.0, false, false, false);
        for (Stand& s : data.stands)
            s.manual = true;
        gf_writeApf(data, "airports/learned/thirdparty/Some Publisher/EDDF.xml", 0);
        std::lock_guard lock(parkAirportsMutex);
        parkAirports = {{k % 2 ? "EDDF" : "EHAM", k % 2 ? "V1" : "", {}, 0}};
        gf_updateMyParkAirports();
    }
}

TEST_F(LearnedSaveTest, SavesKilledAtRandomMomentsLeaveEveryFileWholeOldOrNew) {
    fs::create_directories("airports/learned/thirdparty/Some Publisher");
    std::mt19937 random(20261226);
    std::uniform_int_distribution<int> waitMs(5, 60);
    int saved = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ChildProcess child;
        ASSERT_TRUE(
            child.start("/proc/self/exe", {"--gtest_filter=LearnedSaveChild.SaveLoop"}, {{"DVTN_SAVE_LOOP", "1"}}));
        if (round == 0) {
            // A loaded machine may take long to start the child: the first kill waits for its
            // first save, so that every later round has a file to find whole.
            for (int i = 0; i < 6000 && !fs::exists("airports/learned/thirdparty/Some Publisher/EDDF.xml"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs(random)));
        ::kill(child.pid(), SIGKILL);
        EXPECT_EQ(child.wait(), -1);
        if (!fs::exists("airports/learned/thirdparty/Some Publisher/EDDF.xml"))
            continue;  // killed before the first save
        ++saved;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file("airports/learned/thirdparty/Some Publisher/EDDF.xml"));
        const auto stands = doc.child("parkpositions").children("parkpos");
        const auto n = std::distance(stands.begin(), stands.end());
        EXPECT_TRUE(n == 200 || n == 500) << n;
        if (fs::exists(myParkAirportsFile())) {
            const auto lines = readLines(myParkAirportsFile());
            EXPECT_TRUE(lines == std::vector<std::string>{"EHAM"} || lines == std::vector<std::string>{"EDDF,V1"} ||
                        lines == (std::vector<std::string>{"EDDF,V1", "EHAM"}) ||
                        lines == (std::vector<std::string>{"EDDF", "EHAM,"}) ||
                        lines == (std::vector<std::string>{"EDDF,V1", "EHAM,"}))
                << ::testing::PrintToString(lines);
        }
    }
    EXPECT_GT(saved, 0);
    // What the killed saves left reads: the park airport loads with its learned file.
    airportTableRead = true;
    folder.write(kParkFile, parkFileText("Some Publisher"));
    ASSERT_EQ(loadEddf(), "");
}

}  // namespace
}  // namespace dvtn_test
