// The publisher of an add-on package, the link step and the unrecognised-airport step on
// packages in a temporary Community folder.
#include "airportdata/addon_link.h"

#include <gtest/gtest.h>

#include "airportdata/airport_table.h"
#include "airportdata/apf_fixture.h"
#include "airportdata/bgl_reader.h"
#include "airportdata/publisher_detection.h"
#include "airportdata/scan_log.h"
#include "airportdata/unrecognised_airports.h"
#include "base/config_params.h"
#include "bglwriter/bgl_writer.h"
#include "models/model_database.h"

using namespace zeb;
using namespace dvtn_test;
using namespace dvtn_bgl;
namespace fs = std::filesystem;

namespace {

// Sets up the global tables that publisher detection and linking read, with small known contents,
// so that the expected publishers, links and stand counts follow from SetUp alone. Tests change
// these globals freely, and the next SetUp puts them back.
class AddonLinkTest : public ApfTest {
  protected:
    void SetUp() override {
        ApfTest::SetUp();
        gf_clearScanLog();
        MSFS_2020.value = true;
        // Each group pairs the name to be reported with the lower-case text looked for in paths
        // and manifests, so "SampleSC Ltd" leads to "Sample Scenery".
        publisherGroups = {{"Sample Scenery", "samplesc"}, {"Orbx", "orbx"}};
        parvolanAirports = {"EHAM"};
        // An entry is the airport code followed by the archived stand count: "EHAM45" means 45
        // stands. EHAM is also listed under "Other" with 10, so a lookup that ignored the
        // publisher would give the wrong count.
        thirdParties20 = {{"Other", {"EHAM10"}}, {"Sample Scenery", {"EGLL7"}}, {"Sample Scenery", {"EHAM45"}}};
        thirdParties24 = {};
        airportTable = {{"", "", 0, 0, 0}, {"EDDF", "FRA", 50, 8, 364}, {"EHAM", "AMS", 52, 4, -11}};
        airportsLinkedFlag = false;
        tbloAirportCount = 0;
    }
    // These tables are globals of the program, so what stayed in them would reach later tests in
    // the same process.
    void TearDown() override {
        gf_clearScanLog();
        MSFS_2020.value = true;
        publisherGroups.clear();
        parvolanAirports.clear();
        thirdParties20.clear();
        airportTable.clear();
        ApfTest::TearDown();
    }
    // Returns the path of an airport file that is not created; detection needs only the path and
    // the manifest. An empty manifest writes nothing at all, which gives the case of a package
    // without one.
    fs::path package(const std::string& name, const std::string& manifest) {
        if (!manifest.empty())
            folder.write(fs::path("Community") / name / "manifest.json", manifest);
        return folder.path() / "Community" / name / "scenery" / "airport.bgl";
    }
    std::vector<std::string> lines() const { return gf_scanLogLines(); }
    // Matches any part of a line, so a test can name just the fixed part of a message and leave
    // out paths or the text of a parser's exception.
    bool scanLogHas(const std::string& text) const {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Goes through the sources of a publisher: the file name rule, a group name in the path, then the
// manifest's manufacturer and its creator. The remaining rows are manifests that yield no
// publisher; they must end as "unknown" and not throw. A null title and members that are empty
// objects or arrays read as empty strings, whereas a number counts as a failure and is logged as
// an exception.
TEST_F(AddonLinkTest, PublisherFromFileNamePathAndManifest) {
    struct Case {
        const char* what;
        std::string path;
        std::string manifest;
        PublisherInfo expected;
        const char* line;
    } cases[] = {
        {"file name rule",
         "/x/Community/Microsoft-AIRPORT-eham/a.bgl",
         "",
         {"parvolan", "", "", ""},
         "from filename => publisher parvolan"},
        {"path names a group", "/x/Community/orbx-eham/a.bgl", "", {"Orbx", "", "", ""}, "publisher \"Orbx\" found"},
        {"manufacturer",
         package("p1", R"({"manufacturer":"SampleSC Ltd","creator":"Jo","title":"EHAM"})").string(),
         "",
         {"Sample Scenery", "SampleSC Ltd", "Jo", "EHAM"},
         "from manifest.json: manufacturer \"SampleSC Ltd\" => publisher \"Sample Scenery\""},
        {"creator",
         package("p2", R"({"manufacturer":"","creator":"orbx team","title":null})").string(),
         "",
         {"Orbx", "", "orbx team", ""},
         "from manifest.json creator \"orbx team\" => publisher \"Orbx\""},
        {"no group",
         package("p3", R"({"manufacturer":"A","creator":"B","title":"T","x":{}})").string(),
         "",
         {"unknown", "A", "B", "T"},
         "no valid info found in manifest about publisher, manufacturer:\"A\", creator:\"B\" "},
        {"empty object and array",
         package("p4", R"({"manufacturer":{},"creator":[]})").string(),
         "",
         {"unknown", "", "", ""},
         "no valid info found"},
        {"not JSON",
         package("p5", "{not json").string(),
         "",
         {"unknown", "", "", ""},
         "exception in lf_searchManifest: "},
        {"number member",
         package("p6", R"({"manufacturer":12})").string(),
         "",
         {"unknown", "", "", ""},
         "exception in lf_searchManifest: "},
        {"no manifest", package("p7", "").string(), "", {"unknown", "", "", ""}, "===> No publisher found"},
    };
    // The manifests of all rows are already on disk here, because package() runs while the table
    // is built. Each row has its own folder p1 to p7, so they do not disturb one another.
    for (const Case& c : cases) {
        gf_clearScanLog();
        const PublisherInfo info = gf_publisherOfPath(c.path);
        EXPECT_EQ(info.publisher, c.expected.publisher) << c.what;
        EXPECT_EQ(info.manufacturer, c.expected.manufacturer) << c.what;
        EXPECT_EQ(info.creator, c.expected.creator) << c.what;
        EXPECT_EQ(info.title, c.expected.title) << c.what;
        EXPECT_TRUE(scanLogHas(c.line)) << c.what;
        // The log is cleared for each row, so front() is the line that opened this row's search.
        EXPECT_TRUE(lines().front().starts_with("\nTry find publisher in: " + c.path)) << c.what;
    }
}

// Covers which manifest wins when several lie along the path, and when the search stops. The
// airport files named here are never written, since the search works from the path alone.
TEST_F(AddonLinkTest, ManifestSearchAlongThePath) {
    // not below Community: the manifest nearest to the root; a folder name that recurs
    folder.write("pkg/manifest.json", R"({"title":"outer"})");
    // The folder name pkg occurs twice in the path. A search that located folders by name instead
    // of by position could mix the two up; the different titles show which manifest was read.
    folder.write("pkg/a/pkg/manifest.json", R"({"title":"inner"})");
    auto found = lf_searchManifest((folder.path() / "pkg/a/pkg/scenery/x.bgl").string());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "outer");
    // a package without manifest below Community: the folders along the path
    folder.write("Community/q/sub/manifest.json", R"({"title":"sub"})");
    // Community/q itself has no manifest, so the search has to go down to q/sub.
    found = lf_searchManifest((folder.path() / "Community/q/sub/scenery/x.bgl").string());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, "sub");
    // an unreadable package manifest ends the search: the folders above are not tried
    folder.write("Community/r/manifest.json", "[1,");
    // The result is empty although the log says "found": that line tells that the file exists, not
    // that it could be read.
    EXPECT_FALSE(lf_searchManifest((folder.path() / "Community/r/x.bgl").string()));
    EXPECT_TRUE(scanLogHas((folder.path() / "Community/r/manifest.json").string() + " found"));
    // a folder or a link named manifest.json is no manifest
    fs::create_directories("Community/s/manifest.json");
    EXPECT_TRUE(lf_findManifest("Community/s").empty());
}

// During a scan a package's manifest is read once for all its airport files, with the same log
// lines each time (a failure too); the next scan, and a search outside a scan, read it anew.
TEST_F(AddonLinkTest, ManifestReadOncePerScan) {
    // Two airport files of one package share a manifest. The test rewrites it between lookups, so
    // each creator returned shows whether the text came from the disk or from the cache.
    const fs::path first = package("p", R"({"creator":"orbx team"})");
    const fs::path second = first.parent_path() / "other.bgl";
    const std::string manifest = (folder.path() / "Community/p/manifest.json").string();
    const auto creatorOf = [](const fs::path& file) { return gf_publisherOfPath(file.string()).creator; };
    {
        // The cache lasts as long as this object, and its scope stands for one scan. Leaving the
        // block ends the scan, and the next lookup goes to the disk again.
        const ScanManifestCache scan;
        EXPECT_EQ(creatorOf(first), "orbx team");
        folder.write("Community/p/manifest.json", R"({"creator":"changed"})");
        // Drops the first lookup's lines, so those checked below can only come from the second,
        // cached lookup.
        gf_clearScanLog();
        EXPECT_EQ(creatorOf(second), "orbx team");
        EXPECT_TRUE(scanLogHas(manifest + " found"));
        EXPECT_TRUE(scanLogHas("from manifest.json creator \"orbx team\" => publisher \"Orbx\""));
    }
    // No cache object is alive here, so the text written during the scan above is seen for the
    // first time.
    EXPECT_EQ(creatorOf(first), "changed");
    {
        const ScanManifestCache scan;
        EXPECT_EQ(creatorOf(first), "changed");
        folder.write("Community/p/manifest.json", "{not json");
        EXPECT_EQ(creatorOf(second), "changed");
    }
    {
        const ScanManifestCache scan;
        gf_clearScanLog();
        EXPECT_EQ(creatorOf(first), "");
        // Kept to compare the whole log of a cached failure with that of the first failure.
        const std::vector<std::string> failed = lines();
        folder.write("Community/p/manifest.json", R"({"creator":"orbx team"})");
        gf_clearScanLog();
        // Asks for the same file again, not the second one, because the log names the path
        // searched for and the two logs are to be equal. The manifest is valid by now, so the
        // empty creator can only be the remembered failure.
        EXPECT_EQ(creatorOf(first), "");
        EXPECT_EQ(lines(), failed);
        EXPECT_TRUE(scanLogHas("exception in lf_searchManifest: "));
    }
    EXPECT_EQ(creatorOf(first), "orbx team");
}

// Links one airport from each archive, and for each archive also tries one it lacks. A link is a
// small text file named after the airport, holding the archive path and a CR LF line end.
TEST_F(AddonLinkTest, ParvolanAndThirdPartyLinks) {
    ApfData data;
    data.icao = "EHAM";
    // Starts at a value no archive gives, so the 0 expected after a parvolan link shows that the
    // call wrote it.
    int archived = -1;
    EXPECT_TRUE(lf_linkAddonAirport(data, archived, "/x/Community/microsoft-airport-eham/a.bgl"));
    EXPECT_EQ(archived, 0);
    EXPECT_EQ(TestFolder::read(myParvolanFolder() / "EHAM.txt"), "archive/parvolan/EHAM.xml\r\n");
    EXPECT_TRUE(scanLogHas("parvolan airport EHAM linked to archive/parvolan/EHAM.xml"));
    EXPECT_TRUE(airportsLinkedFlag.load());

    data.icao = "EDDF";
    EXPECT_FALSE(lf_linkAddonAirport(data, archived, "/x/Community/microsoft-airport-eddf/a.bgl"));
    EXPECT_TRUE(scanLogHas("EDDF does not exist as parvolan"));

    data.icao = "EHAM";
    EXPECT_TRUE(lf_linkAddonAirport(data, archived, "/x/Community/samplesc-eham/a.bgl"));
    // The 45 comes from "EHAM45" under Sample Scenery, not from the 10 under "Other".
    EXPECT_EQ(archived, 45);
    // The publisher's space becomes %20 in the link, as the path serves as part of an address.
    EXPECT_EQ(TestFolder::read(myThirdpartyFolder() / "EHAM.txt"), "archive/thirdparty/Sample%20Scenery/EHAM.xml\r\n");
    EXPECT_TRUE(scanLogHas("thirdparty airport EHAM linked to archive/thirdparty/Sample%20Scenery/EHAM.xml"));

    data.icao = "EDDF";
    EXPECT_FALSE(lf_linkAddonAirport(data, archived, "/x/Community/samplesc-eddf/a.bgl"));
    EXPECT_TRUE(scanLogHas("thirdparty Sample Scenery EDDF does not exist"));
    // Same airport and path as the link that succeeded above; just the simulator switch differs,
    // and with it the list searched.
    MSFS_2020.value = false;  // the 2024 list is empty
    data.icao = "EHAM";
    EXPECT_FALSE(lf_linkAddonAirport(data, archived, "/x/Community/samplesc-eham/a.bgl"));

    int count = 0;
    // Two spaces in a row must give two %20, and a count that is not a number reads as 0 while the
    // archive path is still returned.
    thirdParties20 = {{"A  B", {"EHAMxx"}}};
    MSFS_2020.value = true;
    EXPECT_EQ(lf_findThirdPartyArchive("A  B", "EHAM", count), "archive/thirdparty/A%20%20B/EHAM.xml");
    EXPECT_EQ(count, 0);
}

// The archive holds 45 stands for EHAM. A package with 60 is linked and also gets a generated
// file, since the archived one lacks stands; a package with exactly 45 is only linked. The second
// half therefore tests the edge of the comparison.
TEST_F(AddonLinkTest, MoreStandsThanArchivedGenerateBesideTheLink) {
    std::vector<BglParking> list;
    for (std::uint32_t n = 1; n <= 60; ++n) {
        BglParking p;
        p.number = n;
        list.push_back(p);
    }
    const fs::path path = folder.write("Community/samplesc-eham/scenery/ap.bgl",
                                       bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord(list)}, {}}}));
    lf_toParkingPositions(path);
    EXPECT_TRUE(fs::exists(myThirdpartyFolder() / "EHAM.txt"));
    EXPECT_TRUE(fs::exists(myThirdpartyFolder() / "EHAM.xml"));
    EXPECT_TRUE(scanLogHas("===> EHAM has 60 parkpos while archived one has 45"));

    list.resize(45);
    // The results of the first run are removed, otherwise the checks below would see the old
    // files.
    fs::remove(myThirdpartyFolder() / "EHAM.xml");
    fs::remove(myThirdpartyFolder() / "EHAM.txt");
    folder.write("Community/samplesc-eham/scenery/ap.bgl",
                 bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord(list)}, {}}}));
    lf_toParkingPositions(path);
    EXPECT_TRUE(fs::exists(myThirdpartyFolder() / "EHAM.txt"));
    EXPECT_FALSE(fs::exists(myThirdpartyFolder() / "EHAM.xml"));
}

// When the link file cannot be opened, the airport must be treated as not linked: the failure is
// logged, no "linked to" line appears, and the airport file is generated instead.
TEST_F(AddonLinkTest, LinkThatCannotBeWrittenIsNotALink) {
    fs::create_directories(myParvolanFolder() / "EHAM.txt");  // a folder in the file's place
    const fs::path path = folder.write("Community/microsoft-airport-eham/scenery/ap.bgl",
                                       bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord({BglParking{}})}, {}}}));
    MSFS_2020.value = false;
    lf_toParkingPositions(path);
    EXPECT_TRUE(scanLogHas("===> Linking " + (myParvolanFolder() / "EHAM.txt").string() + " did not succeed"));
    EXPECT_FALSE(scanLogHas("linked to"));
    EXPECT_TRUE(fs::exists(myParvolanFolder() / "EHAM.xml"));
}

// The code of an unrecognised airport is taken from the file stem, then from a word of the
// manifest's title, then from the path. The stem AB12 is not in the airport table, which forces
// the later steps. In the third row "EHAMX" contains EHAM but is a different word, so the path
// decides and gives EDDF.
TEST_F(AddonLinkTest, UnrecognisedAirportsByStemTitleAndPath) {
    struct Case {
        const char* what;
        std::string path;
        std::string manifest;
        const char* line;  // "" when the airport is not told
        const char* code;
    } cases[] = {
        {"stem", "Community/p1/scenery/eham.bgl", "", "==> TBLO entry EHAM.xml created ", "EHAM"},
        {"title", "Community/p2/scenery/AB12.BGL", R"({"title":"EHAM Amsterdam Schiphol"})",
         "has ICAO \"EHAM\" in title \"EHAM Amsterdam Schiphol\" of manifest", "EHAM"},
        {"title word only, then path", "Community/p3-eddf-x/scenery/AB12.BGL", R"({"title":"EHAMX"})",
         "has ICAO \"EDDF\" in BGL path", "EDDF"},
        {"lost", "Community/p4/scenery/AB12.BGL", R"({"title":"Somewhere"})", "Not recognised airport lost ...", ""},
        {"no manifest", "Community/p5/scenery/AB12.BGL", "", "", ""},
    };
    for (const Case& c : cases) {
        gf_clearScanLog();
        const fs::path path = folder.write(c.path, "x");
        // Going up twice leads from Community/p2/scenery/AB12.BGL to the package folder
        // Community/p2, where the manifest belongs.
        if (!c.manifest.empty())
            folder.write(fs::path(c.path).parent_path().parent_path() / "manifest.json", c.manifest);
        lf_handleUnrecognisedAirport(path);
        EXPECT_EQ(lines().front(), "\n==> Not recognised airport " + path.string()) << c.what;
        if (*c.line)
            EXPECT_TRUE(scanLogHas(c.line)) << c.what;
        else
            EXPECT_EQ(lines().size(), 1u + (c.manifest.empty() ? 0 : 1)) << c.what;
        // For a row without a code the name tested is just ".xml", which must not exist.
        EXPECT_EQ(fs::exists(tbloFolder() / (std::string(c.code) + ".xml")), *c.code != 0) << c.what;
    }
    // Counts the entries made, not the files: the stem and title rows both wrote EHAM.xml and the
    // path row wrote EDDF.xml.
    EXPECT_EQ(tbloAirportCount.load(), 3);
    const std::string entry = TestFolder::read(tbloFolder() / "EDDF.xml");
    // The entry keeps the title as the manifest gives it, though the title did not supply the
    // code; the missing creator and manufacturer stay empty.
    EXPECT_EQ(entry, (folder.path() / "Community/p3-eddf-x/scenery/AB12.BGL").string() +
                         "\nEDDF by unknown, title: EHAMX crea:  manu: \r\n");
}

// Files that belong to an archive's publisher never become TBLO entries. The first is linked by
// its stem; the second has no link, as EDDF is not among the parvolan airports, and still leaves
// no entry.
TEST_F(AddonLinkTest, UnrecognisedAirportOfTheArchiveIsOnlyLinked) {
    lf_handleUnrecognisedAirport(folder.write("Community/samplesc-x/scenery/eham.bgl", "x"));
    EXPECT_TRUE(fs::exists(myThirdpartyFolder() / "EHAM.txt"));
    lf_handleUnrecognisedAirport(folder.write("Community/microsoft-airport-x/scenery/eddf.bgl", "x"));
    EXPECT_FALSE(fs::exists(tbloFolder()));
    EXPECT_EQ(tbloAirportCount.load(), 0);
}

}  // namespace
