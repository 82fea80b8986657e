// The per-folder search, the scan driver, LiveriesScanned.xml and the report files, on real
// folders of aircraft.cfg files.
#include "models/livery_scan.h"

#include <atomic>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/window_status.h"
#include "base/xml_meta.h"
#include "livery_scan_test_support.h"

namespace dvtn_test {
namespace {

using namespace zeb;
namespace fs = std::filesystem;

// Writes one type for the whole file and one section per title, numbered from 0. Two titles give
// fltsim.0 and fltsim.1, so a caller that appends a section by hand continues with fltsim.2.
std::string cfgText(const std::string& type, const std::vector<std::string>& titles,
                    const std::string& airline = "DLH") {
    std::string text = "[General]\nicao_type_designator=" + type + "\n";
    for (std::size_t i = 0; i < titles.size(); ++i)
        text += fmt::format("[fltsim.{}]\ntitle={}\nicao_airline={}\n", i, titles[i], airline);
    return text;
}

class LiveryFolderTest : public LiveryScanTest {
  protected:
    void SetUp() override {
        LiveryScanTest::SetUp();
        // The scan writes its lists and error reports below these folders, so they are created
        // before any test runs one.
        fs::create_directories(outputInfoFolder());
        fs::create_directories(outputErrorsFolder());
    }
    // Keeps the order of scannedLiveries, so it also serves to check the order of the search.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const LiveryData& l : scannedLiveries)
            out.push_back(l.title);
        return out;
    }
};

// One search meets ordinary files, folders to be pruned and a file that throws. The 41 good
// records must all arrive although one file fails.
TEST_F(LiveryFolderTest, SearchKeepsWalkOrderAndPrunes) {
    // 20 files with four workers: the records come in the walk's order (sorted names here).
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        const std::string name = fmt::format("ac{:02}", i);
        folder.write("lib/" + name + "/aircraft.cfg", cfgText("A320", {name + " a", name + " b"}));
        expected.push_back(name + " a");
        expected.push_back(name + " b");
    }
    folder.write("lib/xyz-airport-egll/aircraft.cfg", cfgText("A320", {"pruned"}));
    // The file name is recognised in capitals as well, and this folder name does not count as
    // pruned.
    folder.write("lib/Airport-Xyz/AIRCRAFT.CFG", cfgText("A320", {"kept"}));
    folder.write("lib/pkg_CVT_/aircraft.cfg", cfgText("A320", {"converted"}));
    // This file makes the reader throw. The error must stay with the one file and show up in the
    // log, without costing the records of the others.
    folder.write("lib/bad/aircraft.cfg", "[General]\nbase_container=..\n[fltsim.0]\ntitle=broken\n");
    expected.insert(expected.begin(), "kept");
    workerLimit.store(4);
    // A watcher samples the running workers while the search runs: never more than the limit.
    std::atomic<bool> searching{true};
    std::atomic<int> most{0};
    std::thread watcher([&] {
        // Keeps the highest number seen. Sampling can miss a short peak, so it can expose an
        // excess but not rule one out.
        while (searching.load())
            most.store(std::max(most.load(), runningWorkers.load()));
    });
    lf_scanLiveryFolderTree(1, folder.path() / "lib");
    // The watcher loops until this flag drops, so it has to be cleared before join or join would
    // not return.
    searching.store(false);
    watcher.join();
    EXPECT_LE(most.load(), 4);
    std::vector<std::string> got = titles();
    // The walk order of one folder's entries is the file system's: compare as sets of files.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // The bound leaves room for i + 1. For "ac07 a" the first four characters give "ac07", so the
    // next record must be "ac07 b".
    for (std::size_t i = 0; i + 1 < scannedLiveries.size(); i += 1) {
        // each file's records stay together, in section order
        if (scannedLiveries[i].title.ends_with(" a")) {
            EXPECT_EQ(scannedLiveries[i + 1].title, scannedLiveries[i].title.substr(0, 4) + " b");
        }
    }
    // Each worker has to give its slot back, also the one whose file threw. A lost slot would
    // shrink the room for later searches.
    EXPECT_EQ(runningWorkers.load(), 0);
    EXPECT_TRUE(logFrom("exception in lf_searchLiveriesinFile").size() > 0);
    EXPECT_FALSE(logFrom("===> liveries search aborted, futs").empty());
}

TEST_F(LiveryFolderTest, SearchOfAPrunedFolderStaysInItsTopLevel) {
    // The searched folder's own path holds a pruned word: only a file directly in it is found.
    folder.write("my-lvfr-lib/aircraft.cfg", cfgText("A320", {"top"}));
    folder.write("my-lvfr-lib/sub/aircraft.cfg", cfgText("A320", {"below"}));
    lf_scanLiveryFolderTree(1, folder.path() / "my-lvfr-lib");
    EXPECT_EQ(titles(), std::vector<std::string>{"top"});
}

// Sorting in pieces must give the same list as one stable sort, whatever the number of workers.
TEST_F(LiveryScanTest, LongListsSortStablyInPieces) {
    // 20,000 records in four pieces: equal keys keep their list order (told apart by atcId).
    std::vector<LiveryData> liveries;
    // The remainders repeat every 420 records (3, 5, 7 and 4 multiplied), so records 420 apart
    // differ in the registration alone. That gives long runs of equals in which a swap would show.
    for (int i = 0; i < 20000; ++i)
        liveries.push_back({i % 3 ? "DLH" : "BAW", i % 5 ? "A320" : "A20", fmt::format("t{}", i % 7), std::to_string(i),
                            i % 4, false});
    std::vector<LiveryData> expected = liveries;
    std::stable_sort(expected.begin(), expected.end());
    // One worker is the plain case, and 7 does not divide 20,000 evenly.
    for (const int limit : {1, 4, 7}) {
        workerLimit.store(limit);
        // A fresh unsorted copy for each limit, because the sort works in place and an already
        // sorted list would prove nothing.
        std::vector<LiveryData> sorted = liveries;
        gf_sortLiveries(sorted);
        EXPECT_EQ(sorted, expected) << limit;
    }
}

TEST_F(LiveryFolderTest, SearchOfMissingFolderAndIvaoFiles) {
    // A folder that does not exist is no error: the search logs its start, returns normally and
    // leaves no worker running.
    lf_scanLiveryFolderTree(1, folder.path() / "nothing");
    EXPECT_FALSE(logFrom("===> liveries search in folder").empty());
    EXPECT_EQ(runningWorkers.load(), 0);
    // These sections give neither a type nor an airline code. The second one has a DLH texture but
    // BAW in its title, which shows which of the two decides.
    folder.write("lib/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg",
                 "[fltsim.0]\ntitle=A320 DLH one\ntexture=DLH\n[fltsim.1]\ntitle=A320 BAW two\ntexture=DLH\n");
    fs::create_directories(folder.path() / "lib/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/texture.DLH");
    lf_scanLiveryFolderTree(2, folder.path() / "lib");
    ASSERT_EQ(scannedLiveries.size(), 2u);
    // The airline is taken from the title, not from the texture. The 2 is the number handed to the
    // search call, which each record found by it carries.
    EXPECT_EQ(scannedLiveries[1], (LiveryData{"BAW", "A320", "A320 BAW two", "", 2, false}));
}

TEST_F(LiveryFolderTest, FileRoundTripAndReaderErrors) {
    scannedLiveries = {{"DLH", "A320", "b", "D-AIAB", 3, true}, {"ZZZ", "", "a", "", 1, false}};
    gf_writeLiveriesScanned();
    scannedLiveries.clear();
    lf_readLiveriesScanned();
    // The folder number is not stored in the file, so 3 and 1 both come back as 0. The other
    // fields survive.
    EXPECT_EQ(scannedLiveries,
              (std::vector<LiveryData>{{"DLH", "A320", "b", "D-AIAB", 0, true}, {"ZZZ", "", "a", "", 0, false}}));
    const std::string text = TestFolder::read(liveriesScannedFile());
    // An empty type is still written as an attribute, while cargo and atcid are left out when they
    // are false or empty.
    EXPECT_NE(text.find("<liv airl=\"ZZZ\" type=\"\" title=\"a\" />"), std::string::npos) << text;
    struct Case {
        std::string content;
        int code;
    };
    // Three ways to be unusable: text that is not complete XML, XML without a liveries element,
    // and a liveries element with a child other than liv.
    const Case cases[] = {
        {"<liveries><liv", 51},
        {"<meta/><other/>", 52},
        {"<liveries><x/></liveries>", 533},
    };
    for (const Case& c : cases) {
        folder.write(liveriesScannedFile(), c.content);
        // Removes what an earlier case may have left, so that the check for the .bad file below
        // speaks for this case alone.
        fs::remove(fs::path(liveriesScannedFile()) += ".bad");
        try {
            lf_readLiveriesScanned();
            // Reached when the reader accepted the content without throwing, which is a failure
            // for each of these cases.
            ADD_FAILURE() << c.content;
        } catch (const UserErrorException& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.code)), std::string::npos) << e.what();
        }
        // A file that does not load is kept aside for the user; the next start-up scans again.
        EXPECT_EQ(fs::exists(fs::path(liveriesScannedFile()) += ".bad"), c.code == 51);
    }
    // Two more rules of the reader: cargo is read as a boolean word, so yes and no work, and a
    // second liveries element is ignored, so C does not appear.
    folder.write(liveriesScannedFile(),
                 "<liveries><liv airl=\"B\" title=\"z\" cargo=\"yes\"/><liv airl=\"A\" title=\"y\" "
                 "cargo=\"no\"/></liveries><liveries><liv airl=\"C\"/></liveries>");
    lf_readLiveriesScanned();
    ASSERT_EQ(scannedLiveries.size(), 2u);
    // A stood second in the file, so the list has been sorted by airline after reading.
    EXPECT_EQ(scannedLiveries[0].airline, "A");
    EXPECT_FALSE(scannedLiveries[0].cargo);
    EXPECT_TRUE(scannedLiveries[1].cargo);
}

TEST_F(LiveryFolderTest, FileIsTheTextTheXmlLibraryWrites) {
    // Every byte value in the texts, a NUL inside one (the library keeps what stands before it),
    // with and without cargo and registration.
    std::string bytes;
    // Starts at 1 because a NUL would end the text. It is tested on its own in the second record.
    for (int c = 1; c < 256; ++c)
        bytes += static_cast<char>(c);
    // The explicit length 8 keeps the NUL and what follows it inside the string; without it the
    // string would already end at "cut" here. The registration and the second record hold the
    // characters that XML has to escape.
    scannedLiveries = {{"DLH", "A320", "all " + bytes, "D-<&\">", 1, true},
                       {"B&W", "A\"1", std::string("cut\0here", 8), "", 1, false},
                       {"", "", "", "", 1, false}};
    gf_writeLiveriesScanned();
    // Builds the same document through pugixml as the reference. The attributes are added in the
    // order the writer uses, since the comparison is on the text and a different order would fail.
    pugi::xml_document document;
    gf_writeMeta(document);
    pugi::xml_node liveries = document.append_child("liveries");
    for (const LiveryData& l : scannedLiveries) {
        pugi::xml_node liv = liveries.append_child("liv");
        liv.append_attribute("airl") = l.airline.c_str();
        liv.append_attribute("type") = l.type.c_str();
        if (l.cargo)
            liv.append_attribute("cargo") = "true";
        // c_str() makes the library stop at the NUL, which is why the title reads back as "cut".
        liv.append_attribute("title") = l.title.c_str();
        if (!l.atcId.empty())
            liv.append_attribute("atcid") = l.atcId.c_str();
    }
    std::ostringstream expected;
    // Tab indentation, the default format and UTF-8 are part of the expected text, so changing one
    // of them in the writer breaks the next comparison.
    document.save(expected, "\t", pugi::format_default, pugi::encoding_utf8);
    EXPECT_EQ(TestFolder::read(liveriesScannedFile()), expected.str());
    lf_readLiveriesScanned();  // sorted by airline: "", "B&W", "DLH"
    ASSERT_EQ(scannedLiveries.size(), 3u);
    EXPECT_EQ(scannedLiveries[1].title, "cut");
    // Tabs and line breaks survive only if they are written as character references, because an
    // XML reader turns plain ones inside an attribute into spaces.
    EXPECT_EQ(scannedLiveries[2].title, "all " + bytes);
}

// Gives the scan driver a simulator folder with an empty Community folder and known settings. Each
// test adds packages or library folders and then runs the driver through errorCode.
class ScanDriverTest : public LiveryFolderTest {
  protected:
    void SetUp() override {
        LiveryFolderTest::SetUp();
        MSFS_2020.value = true;
        MSFS_INSTALL_PATH.setValue((folder.path() / "sim").string());
        fs::create_directories(folder.path() / "sim/Community");
        SCAN_LIVERIES.value = true;
        LIG_AUTOMATIC.value = true;
        LIG_PRIORITIZE.value = false;
        AI_PACKAGE_ORDER.value = 1;
        // Cleared so that no folder set elsewhere adds liveries to the counts.
        for (StringParameter* f : libraryFolders)
            f->setValue("");
        // The driver does its work while this flag is false. Tests that run it again after a
        // success have to reset it.
        liveriesProcessedFlag = false;
    }
    // The path below the package name is fixed, so a second call with the same name replaces the
    // first livery instead of adding one.
    void package(const std::string& name, const std::string& title, const std::string& airline = "DLH") const {
        folder.write("sim/Community/" + name + "/SimObjects/Airplanes/A/aircraft.cfg",
                     cfgText("A320", {title}, airline));
    }
    // Runs the whole driver and returns the first number in the message of a user error, or 0 when
    // nothing was thrown. Other exceptions pass through and fail the test.
    static int errorCode() {
        try {
            gf_scanLiveries();
        } catch (const UserErrorException& e) {
            return std::atoi(std::string(e.what()).c_str() + std::string(e.what()).find_first_of("0123456789"));
        }
        return 0;
    }
};

// Four of the six packages are scanned: the name with -2 at its end and the converted copy with
// _CVT_ are passed over, although both contain a known name.
TEST_F(ScanDriverTest, AutomaticScanInPackageOrder) {
    package("fsltl-traffic-base", "fsltl one");
    package("fsltl-traffic-base-2", "fsltl two");
    package("justflight-fstraffic-module", "jf");
    package("a_CVT_vav-aitraffic-oci", "cvt");
    package("vav-aitraffic-oci", "vav");
    package("user-aitraffic", "user", "BAW");
    AI_PACKAGE_ORDER.value = 4;
    LIG_PRIORITIZE.value = true;
    EXPECT_EQ(errorCode(), 0);
    // A finished scan switches the setting off, so the next start reads the saved file instead.
    EXPECT_FALSE(SCAN_LIVERIES.value);
    const std::vector<std::string> log = logFrom("liveries scan automatic starts");
    std::vector<std::string> found;
    // Cuts each line before " scan", which leaves the package name and drops the details that
    // follow it.
    for (const std::string& line : log)
        if (line.starts_with("Automatic "))
            found.push_back(line.substr(0, line.find(" scan")));
    EXPECT_EQ(found, (std::vector<std::string>{"Automatic FSLTL", "Automatic JF", "Automatic VAV",
                                               "Automatic user-aitraffic"}));
    EXPECT_TRUE(logHas("4 in total"));
    // Prioritized: DLH A320 only from the FSLTL folder; BAW from user-aitraffic.
    EXPECT_EQ(mainWindow.liveryCount.load(), 2u);
    EXPECT_TRUE(liveriesProcessedFlag);
    EXPECT_TRUE(fs::exists(liveriesScannedFile()));
    EXPECT_TRUE(logHas("\nNo errors") || logHas("No errors"));
    // A later start-up of a new process reads the file without scanning.
    liveriesProcessedFlag = false;
    EXPECT_EQ(errorCode(), 0);
    EXPECT_TRUE(logHas("2 liveries read from " + liveriesScannedFile().string()));
}

// The steps build on each other: nothing in Community, then no folder set, then a folder without
// liveries, then one with usable files. While the scans fail, SCAN_LIVERIES stays on, so each call
// scans again.
TEST_F(ScanDriverTest, ErrorsOfEmptyScans) {
    EXPECT_EQ(errorCode(), 43);
    EXPECT_TRUE(SCAN_LIVERIES.value);
    LIG_AUTOMATIC.value = false;
    EXPECT_EQ(errorCode(), 48);
    lfolder3.setValue((folder.path() / "empty").string());
    fs::create_directories(folder.path() / "empty");
    EXPECT_EQ(errorCode(), 53);
    // A missing folder is logged and skipped, and the scan goes on with the next one.
    lfolder0.setValue((folder.path() / "missing").string());
    // The appended section has no title, so it goes into the report on incomplete sections while
    // the two titled ones are kept.
    folder.write("lib/A/aircraft.cfg", cfgText("A320", {"one", "two"}) + "[fltsim.2]\nicao_airline=DLH\n");
    folder.write("lib/B/aircraft.cfg", cfgText("XXXX", {"bad"}));
    lfolder3.setValue((folder.path() / "lib").string());
    // Rejected sections and type codes are reported, but they do not make a scan fail that also
    // found usable liveries.
    EXPECT_EQ(errorCode(), 0);
    EXPECT_TRUE(logHas((folder.path() / "missing").string() + " does not exist, skipped!"));
    EXPECT_TRUE(logHas("2 liveries found in " + (folder.path() / "lib").string()));
    EXPECT_EQ(readLines(outputErrorsFolder() / "IncompleFltsimSections.txt").size(), 1u);
    EXPECT_EQ(readLines(outputErrorsFolder() / "InvalidAircraftCodes.txt").size(), 1u);
    EXPECT_TRUE(logHas("1 invalid model code, see " + (outputErrorsFolder() / "InvalidAircraftCodes.txt").string()));
}

// A scan cut short by an exit keeps the previous scan's file and reports, and SCAN_LIVERIES stays
// on, so that the next start scans again.
TEST_F(ScanDriverTest, AScanCutShortKeepsThePreviousFiles) {
    package("user-aitraffic", "first");
    // The section without a title makes the first scan write an error report, so there is one
    // whose survival can be checked.
    folder.write("sim/Community/user-aitraffic/SimObjects/Airplanes/B/aircraft.cfg",
                 cfgText("A320", {"one"}) + "[fltsim.1]\nicao_airline=DLH\n");
    EXPECT_EQ(errorCode(), 0);
    const std::string previous = TestFolder::read(liveriesScannedFile());
    const fs::path report = outputErrorsFolder() / "IncompleFltsimSections.txt";
    ASSERT_TRUE(fs::exists(report));
    package("user-aitraffic", "second");
    // The successful scan switched the setting off and set the processed flag. Both are put back,
    // or the next call would not scan.
    SCAN_LIVERIES.value = true;
    liveriesProcessedFlag = false;
    exitingFlag = true;
    // Being cut short is not an error: the driver returns normally, and the difference shows in
    // the files, the setting and the log.
    EXPECT_EQ(errorCode(), 0);
    exitingFlag = false;
    EXPECT_EQ(TestFolder::read(liveriesScannedFile()), previous);
    EXPECT_TRUE(fs::exists(report));
    EXPECT_TRUE(SCAN_LIVERIES.value);
    EXPECT_TRUE(logHas("Liveries scan cut short; the previous LiveriesScanned.xml and reports are kept"));
    // Still false, so the call below works without a reset here, and SCAN_LIVERIES, left on, makes
    // it scan.
    EXPECT_FALSE(liveriesProcessedFlag);
    EXPECT_EQ(errorCode(), 0);  // the next start
    // The new title in the file shows that this run really scanned instead of reading the old
    // list.
    EXPECT_NE(TestFolder::read(liveriesScannedFile()).find("second"), std::string::npos);
    EXPECT_FALSE(SCAN_LIVERIES.value);
}

// A scan whose LiveriesScanned.xml cannot be saved leaves SCAN_LIVERIES on, so that the next
// start scans again.
TEST_F(ScanDriverTest, AScanWhoseFileCannotBeSavedScansAgainNextTime) {
    package("user-aitraffic", "first");
    // A plain file now has the name of the output folder, so nothing can be created below it.
    // Saving fails while the scan itself still finds its livery.
    fs::remove_all(outputFolder());
    folder.write(outputFolder(), "");  // a file where the file's folder goes
    EXPECT_EQ(errorCode(), 51);        // no previous file to go on with
    // Were the setting switched off before the file is saved, the next start would try to read a
    // list that was not written.
    EXPECT_TRUE(SCAN_LIVERIES.value);
    EXPECT_TRUE(
        logHas("Liveries scan cut short by an error: LiveriesScanned.xml could not be saved; the previous "
               "one is kept"));
}

}  // namespace
}  // namespace dvtn_test
