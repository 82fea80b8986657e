// The sample download server's database, fetched as the program fetches it: through the download
// setting pointed at data/server as a local mirror, and over HTTP from a loopback server.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/util/geodesy.h"
#include "models/model_database.h"
#include "models/publisher_queries.h"
#include "support/http_test_server.h"
#include "support/logged_folder_test.h"

namespace fs = std::filesystem;
using namespace zeb;

namespace {

using SampleDbaseTest = dvtn_test::LoggedFolderTest;

TEST_F(SampleDbaseTest, MirrorFolderDatabaseReadsIntoEveryTable) {
    fs::create_directories("input");
    // The setting is a prefix that gets the file name added, as the test below shows, where
    // "downloads/" is served as /downloads/dbase.zip. The closing slash is therefore needed.
    DOWNLOAD_SERVER.value = "file://" + (dvtn_test::sourceDir() / "data" / "server").string() + "/";
    EXPECT_TRUE(gf_readDbase());
    // A finished read must leave neither the unpacked nor the downloaded working file behind.
    EXPECT_FALSE(fs::exists("input/temp2.xml"));
    EXPECT_FALSE(fs::exists("dbase.zip"));

    EXPECT_GT(validModels.size(), 80u);
    EXPECT_EQ(gf_modelCategory("B738"), catLarge);
    EXPECT_EQ(gf_modelCategory("B77W"), catHeavy);
    EXPECT_EQ(gf_modelCategory("C25A"), catBuzjets);
    EXPECT_EQ(gf_modelCategory("C172"), catLight);
    EXPECT_EQ(gf_modelCategory("EC35"), catRotorcraft);
    EXPECT_EQ(gf_modelCategory("F16"), catHighPerf);
    // Half spans are kept in nautical miles; times metresPerNm and 2 gives the full span in
    // metres, here 79.75.
    EXPECT_NEAR(gf_halfWingspan("A388") * metresPerNm * 2, 79.75, 1e-9);
    EXPECT_NEAR(maxHalfWingspan * metresPerNm * 2, 79.75, 1e-9);
    EXPECT_GT(gf_halfWingspan("P28A"), 0.0);  // no span of its own: the light average
    EXPECT_GE(icaoAirlines.size(), 40u);
    EXPECT_TRUE(gf_isIcaoAirline("KLM"));
    EXPECT_EQ(gf_findRegcodeData("PHBXA"), (RegcodeData{"KLM", "B738", "", false}));
    EXPECT_EQ(gf_operatorOfRegcode("PH-EXA"), "KLC");
    EXPECT_TRUE(gf_findRegcodeData("N850FD")->cargo);
    EXPECT_EQ(gf_pvtRegcodeInTitle("Cessna 172 N5SP"), "N5SP");
    EXPECT_EQ(modelFixes.at("B737-800"), "B738");
    EXPECT_TRUE(parvolanAirports.count("EHAM"));
    EXPECT_EQ(gf_publisherOf("northwind-airport-eham"), "Northwind Airports");
    ASSERT_FALSE(thirdParties24.empty());
    EXPECT_FALSE(similarGroups.empty());
    // The sample data is clean: the reader had nothing to complain about.
    for (const auto& line : logLines())
        EXPECT_NE(line.rfind("===> ", 0), 0u) << line;
}

// The failing fetch comes first: nothing is served yet, so the read must throw. Serving the
// archive and reading again then shows that a failed attempt does not block a later one.
TEST_F(SampleDbaseTest, OverHttpAndWhenTheServerHasNoDatabase) {
    fs::create_directories("input");
    dvtn_test::HttpTestServer server;
    DOWNLOAD_SERVER.value = server.url("downloads/");
    try {
        gf_readDbase();
        // Reached only if the read did not throw.
        ADD_FAILURE();
    } catch (const SysErrorException& e) {
        EXPECT_STREQ(e.what(), "sys error 23: data base could not be read from on-line?");
    }
    server.serve("/downloads/dbase.zip",
                 dvtn_test::TestFolder::read(dvtn_test::sourceDir() / "data" / "server" / "dbase.zip"));
    EXPECT_TRUE(gf_readDbase());
    EXPECT_TRUE(gf_isValidModel("A20N"));
}

}  // namespace
