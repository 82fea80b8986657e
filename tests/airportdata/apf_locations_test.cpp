#include "airportdata/apf_locations.h"

#include <gtest/gtest.h>

#include "airportdata/apf_fixture.h"
#include "airportdata/apf_queries.h"
#include "airportdata/apf_reader.h"
#include "base/config_params.h"
#include "base/downloader.h"
#include "support/http_test_server.h"

using namespace zeb;
using dvtn_test::apfText;
using dvtn_test::param;
namespace fs = std::filesystem;

namespace {

// A file:// mirror of the download server in the test folder.
class ApfLocationsTest : public dvtn_test::ApfTest {
  protected:
    void SetUp() override {
        ApfTest::SetUp();
        // The slash at the end is needed because relative paths such as
        // MSFS/archive/stock/EDDF.xml follow the server base directly.
        DOWNLOAD_SERVER.value = "file://" + (folder.path() / "server").string() + "/";
    }
    void serverFile(const std::string& relative, const std::string& text) { folder.write("server/" + relative, text); }
    static std::string stands(const std::string& publisher, const std::string& parkpos) {
        return apfText(param("publisher", publisher) + param("altitude", "100"), parkpos);
    }
    // Looks for the two airport codes that the probing tests use, directly in the working folder.
    static bool noProbeCopies() { return !fs::exists("EDDF.xml") && !fs::exists("EHAM.xml"); }
};

TEST_F(ApfLocationsTest, SearchOrderLinkFilesAndTheStockProbe) {
    EXPECT_FALSE(gf_isApfAvailable("EDDF"));
    EXPECT_EQ(gf_findApfPath("EDDF"), "");
    // From here on files are only added, from the least preferred place to the most preferred.
    // Each new answer therefore shows that the new file wins over all those before it.
    serverFile("MSFS/archive/stock/EDDF.xml", stands("stock", ""));
    EXPECT_TRUE(gf_isApfAvailable("EDDF"));
    EXPECT_EQ(gf_findApfPath("EDDF"), "archive/stock/EDDF.xml");
    EXPECT_TRUE(noProbeCopies());

    folder.write("airports/my_parvolan/EDDF.xml", stands("parvolan", ""));
    EXPECT_EQ(gf_findApfPath("EDDF"), "airports/my_parvolan/EDDF.xml");
    // A link file next to a park file takes precedence over it. Only its first line counts,
    // without the carriage return at its end.
    folder.write("airports/my_parvolan/EDDF.txt", "archive/parvolan/EDDF.xml\r\n  \nignored\n");
    EXPECT_EQ(gf_findApfPath("EDDF"), "archive/parvolan/EDDF.xml");
    folder.write("airports/my_thirdparty/EDDF.xml", stands("Northwind Airports", ""));
    EXPECT_EQ(gf_findApfPath("EDDF"), "airports/my_thirdparty/EDDF.xml");
    // The blank and the carriage return are cut off, but %20 stays encoded in the path that is
    // returned.
    folder.write("airports/my_thirdparty/EDDF.txt", "archive/thirdparty/Northwind%20Airports/EDDF.xml \r");
    EXPECT_EQ(gf_findApfPath("EDDF"), "archive/thirdparty/Northwind%20Airports/EDDF.xml");
    // An empty link file names nothing, so the search falls back to the park file beside it and
    // not to the one in my_parvolan.
    folder.write("airports/my_thirdparty/EDDF.txt", "");
    EXPECT_EQ(gf_findApfPath("EDDF"), "airports/my_thirdparty/EDDF.xml");

    // Codes that are no file names are never looked up.
    for (const char* code : {"", "../EDDF", "ED DF", "EDDF/x"}) {
        EXPECT_FALSE(gf_isApfAvailable(code)) << code;
        EXPECT_EQ(gf_findApfPath(code), "") << code;
        EXPECT_TRUE(lf_xmlFileName(code).empty()) << code;
        EXPECT_TRUE(lf_txtFileName(code).empty()) << code;
    }
    EXPECT_EQ(lf_xmlFileName("eddf1"), "eddf1.xml");
}

TEST_F(ApfLocationsTest, HostileLinkFilesAreNotFollowed) {
    folder.write("airports/my_thirdparty/EDDF.xml", stands("x", ""));
    // An accepted line is archive/parvolan/ plus the file, or archive/thirdparty/ plus exactly one
    // folder and the file. These lines each break that form: dot parts, a backslash, escapes other
    // than %20, a dot inside the code, the stock folder, a full address, or one folder too many.
    const char* lines[] = {
        "archive/parvolan/../../../../etc/EDDF.xml",
        "archive/thirdparty/../stock/EDDF.xml",
        "archive/thirdparty/./EDDF.xml",
        "archive/thirdparty/Pub/../EDDF.xml",
        "archive/thirdparty/Pub\\x/EDDF.xml",
        "archive/thirdparty/Pub%2e%2e/EDDF.xml",
        "archive/thirdparty/Pub%2F/EDDF.xml",
        "archive/parvolan/ED.DF.xml",
        "archive/stock/EDDF.xml",
        "http://elsewhere.example/EDDF.xml",
        "no letter L here",
        "archive/thirdparty/Pub/sub/EDDF.xml",
    };
    for (const char* line : lines) {
        folder.write("airports/my_thirdparty/EDDF.txt", std::string(line) + "\n");
        // The starting text shows that a refused link file leaves the caller's path untouched.
        std::string path = "unchanged";
        EXPECT_FALSE(lf_readRedirectFile("airports/my_thirdparty/EDDF.txt", path)) << line;
        EXPECT_EQ(path, "unchanged");
        EXPECT_EQ(gf_findApfPath("EDDF"), "airports/my_thirdparty/EDDF.xml") << line;
    }
    EXPECT_TRUE(logHas("===> link file \"airports/my_thirdparty/EDDF.txt\" names no archived park file"));
}

TEST_F(ApfLocationsTest, DownloadBranchesAndFailures) {
    // This setting chooses the branch for thirdparty files only: false means MSFS2024, true means
    // MSFS. Files of parvolan come from MSFS either way, which is why the copy in the other branch
    // is marked as wrong. The differing texts tell which file arrived.
    MSFS_2020.value = false;
    serverFile("MSFS/archive/parvolan/EHAM.xml", "p");
    serverFile("MSFS/archive/thirdparty/Northwind Airports/EHAM.xml", "t2020");
    serverFile("MSFS2024/archive/thirdparty/Northwind Airports/EHAM.xml", "t2024");
    serverFile("MSFS2024/archive/parvolan/EHAM.xml", "wrong branch");
    EXPECT_EQ(lf_downloadApf("archive/parvolan/EHAM.xml", "got.xml"), "");
    EXPECT_EQ(dvtn_test::TestFolder::read("got.xml"), "p");
    // The server folder has a real blank in its name, so the escape has to be decoded on the way.
    EXPECT_EQ(lf_downloadApf("archive/thirdparty/Northwind%20Airports/EHAM.xml", "got.xml"), "");
    EXPECT_EQ(dvtn_test::TestFolder::read("got.xml"), "t2024");
    MSFS_2020.value = true;
    EXPECT_EQ(lf_downloadApf("archive/thirdparty/Northwind%20Airports/EHAM.xml", "got.xml"), "");
    EXPECT_EQ(dvtn_test::TestFolder::read("got.xml"), "t2020");
    const std::string failure = lf_downloadApf("archive/parvolan/LFPG.xml", "got.xml");
    EXPECT_EQ(failure, "failed to download: \"" + gf_serverBase() + "MSFS/archive/parvolan/LFPG.xml\"");
    EXPECT_TRUE(logHas(failure));
}

TEST_F(ApfLocationsTest, FailedAndStalledServerDownloads) {
    dvtn_test::HttpTestServer server;
    DOWNLOAD_SERVER.value = server.url("downloads/");
    // Small timeouts make the stalled transfer fail soon instead of holding up the test.
    gf_setDownloadTimeouts({5, 1});
    // The answer has a body in spite of its 404 status; that text must not pass for a park file.
    server.serve("/downloads/MSFS/archive/stock/EDDF.xml", "not here", 404);
    // The transfer starts and then stops, so a partial file could be left behind. The checks below
    // want neither a probe copy nor park_airport.xml.
    server.stall("/downloads/MSFS/archive/stock/EHAM.xml", "<?xml");
    EXPECT_FALSE(gf_isApfAvailable("EDDF"));
    EXPECT_EQ(gf_findApfPath("EHAM"), "");
    EXPECT_TRUE(noProbeCopies());
    ApfHeader header;
    QualityFactors factors;
    EXPECT_EQ(gf_readApf("archive/stock/EHAM.xml", header, factors).rfind("failed to download: ", 0), 0u);
    EXPECT_FALSE(fs::exists("airports/park_airport.xml"));
    EXPECT_FALSE(gf_isStockApfSuitable("EDDF"));
    EXPECT_TRUE(logHas("===> EDDF Not suitable for offline learning"));
}

TEST_F(ApfLocationsTest, ReadsAServerFileThroughItsLocalCopy) {
    serverFile("MSFS/archive/stock/EDDF.xml",
               stands("stock", R"(<parkpos id="V1" latitude="50.05" longitude="8.57" radius="20"/>)"));
    ApfHeader header;
    QualityFactors factors;
    EXPECT_EQ(gf_readApf(gf_findApfPath("EDDF"), header, factors), "");
    EXPECT_TRUE(fs::exists("airports/park_airport.xml"));
    // The learned path follows from the server path that was asked for, not from the name of the
    // local copy that was read.
    EXPECT_EQ(apfLearnedPath, "airports/learned/stock/EDDF.xml");
    EXPECT_TRUE(logHas("Airport file read from \"archive/stock/EDDF.xml\" for "));
}

TEST_F(ApfLocationsTest, ClosestStandAndTheClosestAirport) {
    // FAR comes first, so taking the first stand would be wrong. B1 and B2 share a position, and
    // the earlier one wins. The parkposx element lies exactly at the searched position but is no
    // stand, so it must not count.
    folder.write(
        "airports/my_thirdparty/EHAM.xml",
        stands(
            "x",
            R"(<parkpos id="FAR" latitude="52.40" longitude="4.76"/><parkpos id="B1" latitude="52.31" longitude="4.76"/>
<parkpos id="B2" latitude="52.31" longitude="4.76"/><parkposx id="X" latitude="52.30" longitude="4.76"/>)"));
    std::string id = "none";
    const Airport eham{"EHAM", "AMS", 52.3, 4.76, -11};
    // B1 is 0.01 degrees of latitude away, and at 60 nm per degree that is 0.6 nm.
    EXPECT_NEAR(gf_readDestApfForClosestStand(eham, {52.3, 4.76}, id), 0.6, 1e-6);
    EXPECT_EQ(id, "B1");
    id = "none";
    // With the latitude's sign turned, no stand is within 100 nm. The result is then 100 and the
    // id keeps its old value.
    EXPECT_EQ(gf_readDestApfForClosestStand(eham, {-52.3, 4.76}, id), 100);
    EXPECT_EQ(id, "none");
    // With the local file removed the search reaches the server's copy, which does not parse; that
    // gives 100 as well.
    serverFile("MSFS/archive/stock/EHAM.xml", "<broken");
    fs::remove("airports/my_thirdparty/EHAM.xml");
    EXPECT_EQ(gf_readDestApfForClosestStand(eham, {52.3, 4.76}, id), 100);
    EXPECT_FALSE(fs::exists("airport.xml"));

    // Two airports within 5 nm: the later, closer one wins unless the neighbour has a closer stand.
    airportTable = {{"EHAA", "", 52.30, 4.70, 0}, {"EHAM", "AMS", 52.31, 4.76, 0}, {"EHZZ", "", 52.40, 4.76, 0}};
    // EHAA and EHAM are both about 1.1 nm from here, while EHZZ is 0.095 degrees or 5.7 nm to the
    // north and out of reach.
    const GeoPos user{52.305, 4.73};
    EXPECT_EQ(gf_closestAirport(user)->code, "EHAM");
    EXPECT_TRUE(logHas("Airport EHAM is closest, neighbour is EHAA"));
    // Z9 is 0.0001 degrees of longitude away, about 7 m at this latitude. The server file of EHAM
    // is still the broken one, so EHAM has no stand to compete with it.
    serverFile("MSFS/archive/stock/EHAA.xml",
               stands("stock", R"(<parkpos id="Z9" latitude="52.305" longitude="4.7301"/>)"));
    EXPECT_EQ(gf_closestAirport(user)->code, "EHAA");
    EXPECT_TRUE(
        logHas("Airport EHAM is closest, but stand Z9 at neighbouring airport EHAA is closest at 7 meters ..."));
    EXPECT_FALSE(gf_closestAirport({0, 0}));
    // Just within 5 nm north (60 nm per degree) still belongs to the airport.
    airportTable = {{"EDDF", "FRA", 50.0, 8.5, 364}};
    EXPECT_TRUE(gf_closestAirport({50.0 + 4.99999 / 60.0, 8.5}));
    EXPECT_FALSE(gf_closestAirport({50.0 + 5.0001 / 60.0, 8.5}));
}

TEST_F(ApfLocationsTest, PublisherMakerAndStockSuitability) {
    folder.write("a.xml", apfText(param("publisher", "unknown") + param("manufacturer", "Abcd"), ""));
    folder.write("b.xml",
                 apfText(param("publisher", "unknown") + param("manufacturer", "Abc") + param("creator", "Ab"), ""));
    folder.write("c.xml", apfText(param("publisher", "Unknown"), ""));
    EXPECT_EQ(gf_apfPublisher("a.xml"), "unknown");
    EXPECT_EQ(gf_apfPublisher("missing.xml"), "");
    EXPECT_EQ(gf_checkApfMaker("a.xml"), "");
    EXPECT_EQ(gf_checkApfMaker("b.xml"), "manufacturer=Abc, creator=Ab");
    EXPECT_EQ(gf_checkApfMaker("c.xml"), "");
    // An empty answer means there is nothing to report, so a file that is not there has to give a
    // text of its own.
    EXPECT_EQ(gf_checkApfMaker("missing.xml"), "\"missing.xml\" not found");
    // One quality factor other than -1 is enough, while two of -1 or none at all are not. A WEEK
    // of 17 or "true" rules a file out; 18 and -3 do not.
    struct Case {
        std::string parameters;
        bool suitable;
    } cases[] = {
        {param("Qf_real", "-1") + param("Qf_soft", "12"), true},
        {param("Qf_real", "-1") + param("Qf_soft", "12") + param("WEEK", "18"), true},
        {param("Qf_real", "50") + param("WEEK", "17"), false},
        {param("Qf_real", "50") + param("WEEK", "true"), false},
        {param("Qf_real", "50") + param("WEEK", "-3"), true},
        {param("Qf_real", "-1") + param("Qf_soft", "-1"), false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same server file, so the answer must come from a new download
        // every time.
        serverFile("MSFS/archive/stock/EDDF.xml", apfText(c.parameters, ""));
        EXPECT_EQ(gf_isStockApfSuitable("EDDF"), c.suitable) << c.parameters;
        EXPECT_TRUE(noProbeCopies());
    }
    // A file that was read and found unsuitable is not logged; the message belongs to a file that
    // could not be fetched.
    EXPECT_FALSE(logHas("Not suitable"));
}

}  // namespace
