// The whole add-on airport scan on a simulator folder in a temporary folder: the walk through
// its filters, the tasks within the worker limit, the links and generated files, the scan log
// file and the end of the scan.
#include "airportdata/addon_scan.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "airportdata/addon_link.h"
#include "airportdata/airport_table.h"
#include "airportdata/apf_fixture.h"
#include "airportdata/apf_folders.h"
#include "airportdata/apf_queries.h"
#include "airportdata/scan_log.h"
#include "airportdata/unrecognised_airports.h"
#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/worker_slots.h"
#include "bglwriter/bgl_writer.h"
#include "models/model_database.h"

using namespace zeb;
using namespace dvtn_test;
using namespace dvtn_bgl;
namespace fs = std::filesystem;

namespace {

// Builds a simulator folder and a stand-alone server folder under the test's temporary folder and
// points the settings at them, so a scan reads nothing but what the test wrote. Two workers are
// allowed, so that tasks can overlap.
class AddonScanTest : public ApfTest {
  protected:
    void SetUp() override {
        ApfTest::SetUp();
        fs::create_directories(outputInfoFolder());
        fs::create_directories("server");
        // A file address makes downloads read from this folder; an airport without a file there
        // counts as one the server does not have.
        DOWNLOAD_SERVER.value = "file://" + (folder.path() / "server").string() + "/";
        MSFS_2020.value = true;
        MSFS_INSTALL_PATH.value = (folder.path() / "sim").string();
        publisherGroups = {{"Sample Scenery", "samplesc"}};
        // EGLL is archived with 7 stands, more than the 3 that airport() writes by default, so it
        // is linked without a generated file.
        thirdParties20 = {{"Sample Scenery", {"EGLL7"}}};
        airportsLinkedFlag = false;
        SCAN_AIRPORTS.value = true;
        workerLimit = 2;
    }
    void TearDown() override {
        publisherGroups.clear();
        thirdParties20.clear();
        // Back to a single worker, so the limit raised by SetUp does not carry over to other
        // tests.
        workerLimit = 1;
        ApfTest::TearDown();
    }
    // Writes an airport file below the sim folder with stands numbered from 1. The stand count
    // matters where the airport is also in an archive, because it decides whether a file is
    // generated beside the link.
    void airport(const fs::path& relative, const std::string& icao, std::uint32_t stands = 3) {
        std::vector<BglParking> list;
        for (std::uint32_t n = 1; n <= stands; ++n) {
            BglParking p;
            p.number = n;
            list.push_back(p);
        }
        folder.write(fs::path("sim") / relative, bglAirportFile({{icao, {}, 0, {bglParkingRecord(list)}, {}}}));
    }
    std::string scanLogFile() const { return TestFolder::read(outputInfoFolder() / "AirportsScanLog.txt"); }
};

// One scan over a folder tree in which each airport file meets a different filter. Each file
// carries its own airport code, so the files present afterwards tell exactly which paths were
// walked and which were skipped.
TEST_F(AddonScanTest, WalksThroughTheFiltersLinksAndGenerates) {
    airport("Community/unknown-eham/scenery/a.bgl", "EHAM");
    airport("Community/samplesc-egll/scenery/a.BGL", "EGLL");
    airport("Official/OneStore/asobo-airport-lfpg/scenery/a.bgl", "LFPG");
    airport("Community/fsltl-traffic-base/scenery/a.bgl", "KJFK");
    airport("Community/FSLTL/scenery/a.bgl", "KLAX");
    airport("Community/x/statics/a.bgl", "KSFO");
    airport("Community/x/AFCAD Updates/a.bgl", "KSEA");
    // Only the all-lower and all-upper spellings of the extension count, so this mixed one is
    // passed over.
    airport("Community/x/scenery/a.Bgl", "KORD");
    airport("Community/Aircraft/scenery/a.bgl", "KBOS");  // the filters are case-sensitive
    // a path of exactly 249 bytes is walked, one of 250 skipped
    const std::string base = (folder.path() / "sim/Community/long/").string();
    // "/a.bgl" takes 6 bytes, so the filler is 249 less the base and those 6, and the whole path
    // comes to 249.
    airport(fs::path("Community/long") / std::string(249 - base.size() - 6, 'l') / "a.bgl", "KDEN");
    // The base was measured with "long/", and "long2/" is one byte longer, hence 7 instead of 6
    // for a path of 250.
    airport(fs::path("Community/long2") / std::string(250 - base.size() - 7, 'l') / "a.bgl", "KMIA");
    // a package reachable only through a link, and a linked file
    airport("outside/pkg/scenery/a.bgl", "KATL");
    // The target lies in sim/outside, below neither of the scanned roots, so KATL can turn up only
    // if the walk follows a link.
    fs::create_directory_symlink(folder.path() / "sim/outside/pkg", folder.path() / "sim/Community/linked");
    fs::create_directories("sim/Community/y");
    fs::create_symlink(folder.path() / "sim/outside/pkg/scenery/a.bgl", folder.path() / "sim/Community/y/b.bgl");
    // A damaged file among good ones: it must give no KPHX file and must not keep the scan from
    // finishing successfully.
    folder.write("sim/Community/broken/scenery/bad.bgl",
                 bglFileOf({bglSection(3, 0, {bglAirportRecord({"KPHX", {}, 0, {}, {}})}, 0x7FFFFFF0)}));
    // Stands for the result of an earlier scan. A scan that succeeds replaces the folder, so this
    // file must be gone.
    folder.write(myThirdpartyFolder() / "OLD1.xml", "old");

    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    // Samples the number of running workers while the scan goes on and keeps the highest value
    // seen. It is the only thread that writes most, so the separate load and store lose nothing. A
    // short peak can slip between two samples, which is why the check is an upper bound and not an
    // exact count.
    std::thread watch([&] {
        while (!done.load()) {
            most.store(std::max(most.load(), runningWorkers.load()));
            std::this_thread::yield();
        }
    });
    gf_scanAddonAirports();
    // Must come before the join, as the watching thread runs until it sees this flag.
    done = true;
    watch.join();

    EXPECT_LE(most.load(), 2);
    // All worker slots are given back once the scan returns.
    EXPECT_EQ(runningWorkers.load(), 0);
    // Either folder will do here, because the publisher found decides between them; LFPG has its
    // own check below.
    for (const char* code : {"EHAM", "LFPG", "KLAX", "KDEN", "KBOS"})
        EXPECT_TRUE(fs::exists(myThirdpartyFolder() / (std::string(code) + ".xml")) ||
                    fs::exists(myParvolanFolder() / (std::string(code) + ".xml")))
            << code;
    // EGLL is in this list because it has a link, a .txt, and no generated .xml.
    for (const char* code : {"EGLL", "KJFK", "KSFO", "KSEA", "KORD", "KMIA", "KATL", "KPHX", "OLD1"})
        EXPECT_FALSE(fs::exists(myThirdpartyFolder() / (std::string(code) + ".xml"))) << code;
    EXPECT_TRUE(fs::exists(myThirdpartyFolder() / "EGLL.txt"));
    EXPECT_TRUE(fs::exists(myParvolanFolder() / "LFPG.xml"));  // not in the package: generated
    const std::string log = scanLogFile();
    EXPECT_NE(log.find("Scanning for addon airports in " + (folder.path() / "sim/Official").string()),
              std::string::npos);
    // Compares positions in the log to show that Official is scanned before Community.
    EXPECT_LT(log.find("sim/Official"), log.find("addon airports in " + (folder.path() / "sim/Community").string()));
    EXPECT_NE(log.find("read up to a fault, the rest skipped: "), std::string::npos);
    EXPECT_NE(log.find("Path of 250 bytes not scanned: " + (folder.path() / "sim/Community/long2/").string()),
              std::string::npos);
    EXPECT_EQ(log.find("Path of 249 bytes"), std::string::npos);
    EXPECT_TRUE(logHas("Exception in lf_toParkingPositions: "));
    EXPECT_TRUE(logHas("AirportsScanLog.txt written"));
    EXPECT_TRUE(logHas("Airports scan successful"));
    EXPECT_TRUE(logHas("All your third party airports are done, no off line learning needed."));
    EXPECT_FALSE(fs::exists(tbloFolder()));
    EXPECT_FALSE(SCAN_AIRPORTS.value);
    // The lines kept in memory are dropped once the log file is written, so a later scan starts
    // with an empty log.
    EXPECT_TRUE(gf_scanLogLines().empty());
    EXPECT_TRUE(airportNames.empty());
}

// A scan that finds no airport only warns: it leaves the links of earlier scans alone and still
// switches SCAN_AIRPORTS off. A root that is no folder and a root that is missing each have their
// own message, and neither stops the scan.
TEST_F(AddonScanTest, NothingFoundWarnsAndMissingRootsAreSkipped) {
    MSFS_2020.value = false;
    MSFS_2024_INSTALL_PATH.value = (folder.path() / "sim24").string();
    folder.write(myParvolanFolder() / "KEEP.txt", "x");
    folder.write("sim24/Community", "not a folder");
    gf_scanAddonAirports();
    EXPECT_TRUE(logHas("/sim24/Community is not a folder name, skipped!"));
    EXPECT_TRUE(logHas("Warning: Scan has not found any add-on airports"));
    EXPECT_TRUE(fs::exists(myParvolanFolder() / "KEEP.txt"));
    EXPECT_FALSE(SCAN_AIRPORTS.value);
    // With the plain file gone the same path is now missing, which leads to the other message.
    fs::remove("sim24/Community");
    lf_scanRoot(folder.path() / "sim24/Community");
    EXPECT_TRUE(logHas("/sim24/Community does not exist, skipped!"));
}

// The file has a valid frame but no airport that the reader recognises, so the code comes from the
// stem "eham", which must be in the airport table. Its entry has to survive the end of the scan.
TEST_F(AddonScanTest, UnrecognisedAirportEntriesStayInTblo) {
    MSFS_2020.value = false;
    MSFS_2024_INSTALL_PATH.value = (folder.path() / "sim").string();
    airportTable = {{"EHAM", "AMS", 52, 4, -11}};
    folder.write("sim/Community/pkg/scenery/eham.bgl", bglFileOf({bglSection(3, 0, {bglRawRecord(0x0113, 16)})}));
    gf_scanAddonAirports();
    // This fixture's TearDown does not clear the airport table, so the test does it.
    airportTable.clear();
    EXPECT_TRUE(fs::exists(tbloFolder() / "EHAM.xml"));
    EXPECT_EQ(tbloAirportCount.load(), 1);
    EXPECT_NE(scanLogFile().find("==> TBLO entry EHAM.xml created "), std::string::npos);
}

// After the scan, generated files are compared with the server's stock files, and those worth
// learning are copied to TBLO with a request to mail the folder. The rows differ in publisher,
// stock parameters and manifest creator, and each says whether a copy is made and whether the
// generated file stays.
TEST_F(AddonScanTest, GeneratedThirdPartyFilesWorthLearningAreCopiedToTblo) {
    // One archived stand against the 3 written, so EDDM is linked and generated as well.
    thirdParties20 = {{"Sample Scenery", {"EDDM1"}}};  // linked, and generated for its 3 stands
    SUPPORT_EMAIL.value = "learning@example.invalid";
    publisherGroups = {{"Sample Scenery", "samplesc"}, {"TropicalSim", "tropicalsim"}};
    // Puts a stock file where the scan's download looks for it, with just the parameters that a
    // row needs.
    const auto stock = [&](const std::string& code, const std::string& parameters) {
        folder.write("server/MSFS/archive/stock/" + code + ".xml",
                     "<?xml version=\"1.0\"?>\n<parameters>" + parameters + "</parameters>\n");
    };
    // Only packages without a known publisher get a manifest, so that the creator is the sole hint
    // at who made them.
    const auto manifest = [&](const std::string& package, const std::string& creator) {
        folder.write("sim/Community/" + package + "/manifest.json",
                     R"({"content_type":"SCENERY","title":"T","manufacturer":"","creator":")" + creator + "\"}");
    };
    struct Case {
        const char* code;
        const char* package;
        const char* stockParameters;  // nullptr: the server has no stock file
        const char* creator;          // manifest creator (packages of no known publisher)
        bool copied, leftInMyThirdparty;
    };
    // EGKK is the plain case: copied, and the original stays. EDDM is copied too, but its
    // generated file goes because the link remains. The KMCI package has a known publisher and
    // ends with neither file. EHAM has no stock file and EBBR has a Qf_real of -1; both are
    // generated but not copied.
    const Case cases[] = {
        {"EGKK", "samplesc-egkk", R"(<parameter name="Qf_real" value="40" />)", nullptr, true, true},
        {"EDDM", "samplesc-eddm", R"(<parameter name="Qf_soft" value="0" />)", nullptr, true, false},  // linked too
        {"KMCI", "tropicalsim-kmci", R"(<parameter name="Qf_real" value="40" />)", nullptr, false, false},
        {"LFPG", "unknown-lfpg", R"(<parameter name="Qf_real" value="40" /><parameter name="WEEK" value="5" />)",
         "Some Creator", false, true},
        {"LFPO", "unknown-lfpo", R"(<parameter name="Qf_real" value="40" />)", "ab", false, true},  // no maker
        {"EHAM", "samplesc-eham", nullptr, nullptr, false, true},
        {"EBBR", "samplesc-ebbr", R"(<parameter name="Qf_real" value="-1" />)", nullptr, false, true},
    };
    for (const Case& c : cases) {
        airport(fs::path("Community") / c.package / "scenery/a.bgl", c.code);
        if (c.stockParameters)
            stock(c.code, c.stockParameters);
        if (c.creator)
            manifest(c.package, c.creator);
    }
    // Starts at the step that takes a list of roots, so only this Community folder is scanned.
    lf_scanAirportRoots({folder.path() / "sim/Community"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const fs::path generated = myThirdpartyFolder() / (std::string(c.code) + ".xml");
        const fs::path copy = tbloFolder() / (std::string(c.code) + ".xml");
        EXPECT_EQ(fs::exists(copy), c.copied);
        EXPECT_EQ(fs::exists(generated), c.leftInMyThirdparty);
        // Checks the message both ways: present for a copied airport, absent for the others.
        EXPECT_EQ(logHas(std::string(c.code) + " copied to " + copy.string()), c.copied);
        if (c.copied) {
            // The copy names no maker but keeps its publisher.
            EXPECT_EQ(gf_checkApfMaker(copy.string()), "");
            EXPECT_EQ(gf_apfPublisher(copy.string()), "Sample Scenery");
        }
    }
    // Only EGKK can be compared like this, as EDDM's generated file is no longer there.
    EXPECT_EQ(TestFolder::read(tbloFolder() / "EGKK.xml"), TestFolder::read(myThirdpartyFolder() / "EGKK.xml"));
    EXPECT_TRUE(logHas("EHAM Not suitable for offline learning"));
    // One for each copied row, EGKK and EDDM.
    EXPECT_EQ(tbloAirportCount.load(), 2);
    const auto lines = logLines();
    const auto request = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find("Please zip the folder") != l.npos; });
    ASSERT_NE(request, lines.end());
    EXPECT_NE(request->find("\"" + fs::absolute(tbloFolder()).string() + "\""), std::string::npos) << *request;
    // The doubled backslash looks for a backslash and an n as two characters, not for a line
    // break.
    EXPECT_NE(request->find("mail it to learning@example.invalid for off line learning\\n"), std::string::npos)
        << *request;
    EXPECT_FALSE(logHas("All your third party airports are done"));
    for (const fs::directory_entry& e : fs::directory_iterator(tbloFolder()))
        EXPECT_EQ(e.path().extension(), ".xml") << "no temporary copy left: " << e.path();
    // TearDown does not reset the address, so it is emptied here.
    SUPPORT_EMAIL.value = "";
}

// An exit or a close during the scan: the scan's fresh folders go, the previous files stay as they
// were and SCAN_AIRPORTS stays on, so that the next start scans again.
TEST_F(AddonScanTest, AScanCutShortKeepsThePreviousFiles) {
    // Both ways of stopping must have the same effect. Each round writes the airport and the
    // previous files anew, so the second does not depend on what the first left.
    for (std::atomic<bool>* flag : {&exitingFlag, &userClosedFlag}) {
        airport("Community/unknown-eham/scenery/a.bgl", "EHAM");
        const std::vector<std::string> previous = {"airports/my_thirdparty/OLD1.xml", "airports/my_thirdparty/OLD2.txt",
                                                   "airports/my_parvolan/OLD3.xml", "TBLO/OLD4.xml",
                                                   "output/info/AirportsScanLog.txt"};
        for (const std::string& file : previous)
            folder.write(file, "previous");
        // Set before the scan starts, so the scan finds the request to stop from its first check
        // on. It is cleared right afterwards, or the final scan would be cut short as well.
        flag->store(true);
        gf_scanAddonAirports();
        flag->store(false);
        for (const std::string& file : previous)
            EXPECT_EQ(TestFolder::read(file), "previous") << file;
        EXPECT_FALSE(fs::exists(myThirdpartyFolder() / "EHAM.xml"));
        // The scan builds its results in folders with the suffix .new, so dropping these is enough
        // to leave the previous ones untouched.
        for (const char* left : {"airports/my_thirdparty.new", "airports/my_parvolan.new", "TBLO.new"})
            EXPECT_FALSE(fs::exists(left)) << left;
        EXPECT_TRUE(SCAN_AIRPORTS.value);
        EXPECT_TRUE(logHas("Airports scan cut short; the previous add-on airport files are kept"));
        EXPECT_FALSE(logHas("Warning: Scan has not found any add-on airports"));
        EXPECT_EQ(tbloAirportCount.load(), 1);  // the previous TBLO folder's entry
    }
    // With both flags off the same tree is scanned to the end: the new folder replaces the old
    // one, and TBLO goes because this scan made no entry for it.
    gf_scanAddonAirports();  // the next start's scan
    EXPECT_TRUE(fs::exists(myThirdpartyFolder() / "EHAM.xml"));
    EXPECT_FALSE(fs::exists(myThirdpartyFolder() / "OLD1.xml"));
    EXPECT_FALSE(fs::exists(tbloFolder()));
    EXPECT_FALSE(SCAN_AIRPORTS.value);
}

// What a killed scan leaves is sorted out at the next start: its fresh folders go, and a swap
// whose journal was saved is completed.
TEST_F(AddonScanTest, TheNextStartSortsOutWhatAKilledScanLeft) {
    // First case: .new folders without a journal. The killed scan may have been half done, so its
    // results are thrown away and the previous folder stays in use.
    folder.write("airports/my_thirdparty/OLD1.xml", "previous");
    folder.write("airports/my_thirdparty.new/EHAM.xml", "killed scan");
    folder.write("TBLO.new/EHAM.xml", "killed scan");
    folder.write("output/info/AirportsScanLog.txt.new", "killed scan");
    gf_recoverAddonScanFolders();
    EXPECT_EQ(TestFolder::read("airports/my_thirdparty/OLD1.xml"), "previous");
    for (const char* left : {"airports/my_thirdparty.new", "TBLO.new", "output/info/AirportsScanLog.txt.new"})
        EXPECT_FALSE(fs::exists(left)) << left;
    EXPECT_TRUE(logHas("The add-on airport files of a scan that was cut short were removed"));

    // Second case: the swap was interrupted midway. The old third-party folder is already renamed
    // to .old while its replacement still waits as .new, and the other folders are untouched.
    fs::rename("airports/my_thirdparty", "airports/my_thirdparty.old");
    folder.write("airports/my_thirdparty.new/EHAM.xml", "new");
    folder.write("airports/my_parvolan.new/LFPG.xml", "new");
    folder.write("TBLO/OLD4.xml", "previous");
    // The journal has one action and folder per line. Its presence means that the new folders were
    // complete, so recovery goes forward and finishes the list instead of going back.
    folder.write("airports/addon_scan_swap.txt",
                 "replace airports/my_thirdparty\nreplace airports/my_parvolan\nremove TBLO\n");
    gf_recoverAddonScanFolders();
    EXPECT_EQ(TestFolder::read("airports/my_thirdparty/EHAM.xml"), "new");
    EXPECT_EQ(TestFolder::read("airports/my_parvolan/LFPG.xml"), "new");
    // The journal itself must go as well, otherwise the next start would carry out the same swap
    // again.
    for (const char* left :
         {"airports/my_thirdparty.old", "airports/my_thirdparty/OLD1.xml", "TBLO", "airports/addon_scan_swap.txt"})
        EXPECT_FALSE(fs::exists(left)) << left;
    EXPECT_TRUE(logHas("whose putting in place was cut short, are now in place"));
}

TEST(AddonScanFilters, NamesAndExtensions) {
    EXPECT_TRUE(lf_isBglFile(".BGL"));
    EXPECT_TRUE(lf_isBglFile(".bgl"));
    EXPECT_FALSE(lf_isBglFile(".Bgl"));
    EXPECT_FALSE(lf_isBglFile(""));
    EXPECT_TRUE(lf_isSkippedScanPath("/c/Community/vav-aitraffic-x"));
    // The capital A keeps this path in the scan, as the skipped names are compared
    // case-sensitively.
    EXPECT_FALSE(lf_isSkippedScanPath("/c/Community/Aircraft"));
    // The length limit applies to the whole path, whatever its text: 250 bytes is the first length
    // skipped.
    EXPECT_TRUE(lf_isSkippedScanPath(std::string(250, 'x')));
    EXPECT_FALSE(lf_isSkippedScanPath(std::string(249, 'x')));
}

}  // namespace
