// The sample data of data/input and data/server, read as the program reads them.
#include <gtest/gtest.h>

#include "airportdata/airport_table.h"
#include "airportdata/apf_fixture.h"
#include "airportdata/apf_locations.h"
#include "airportdata/apf_reader.h"
#include "base/config_params.h"
#include "base/window_status.h"
#include "base/zip_archive.h"

using namespace zeb;
namespace fs = std::filesystem;

namespace {

// Runs the airport table, the search for park files and their reading on copies of the
// repository's sample data. SetUp lays the input and server folders into the current directory and
// makes the copied server folder the download server. Results arrive mostly in globals such as
// airportTable, standList and mainWindow, so each test reads the airports first, and the two that
// read a park file also choose parkAirport before it.
class SampleDataTest : public dvtn_test::ApfTest {
  protected:
    void SetUp() override {
        ApfTest::SetUp();
        const fs::path data = dvtn_test::sourceDir() / "data";
        fs::copy(data / "input", "input", fs::copy_options::recursive);
        fs::copy(data / "server", "server", fs::copy_options::recursive);
        // A file URL lets downloads go their usual way without a network. The path must be
        // absolute, and the slash at the end is there because file paths are appended.
        DOWNLOAD_SERVER.value = "file://" + (folder.path() / "server").string() + "/";
    }
};

TEST_F(SampleDataTest, AirportTableOfTheSample) {
    ASSERT_TRUE(gf_readAirports());
    const std::size_t n = airportTable.size();
    EXPECT_GE(n, 40u);
    EXPECT_TRUE(std::is_sorted(airportTable.begin(), airportTable.end(),
                               [](const Airport& a, const Airport& b) { return a.code < b.code; }));
    const auto eddf = gf_findAirport("EDDF");
    ASSERT_TRUE(eddf);
    EXPECT_EQ(eddf->icaoAndIata(), "EDDF (FRA)");
    EXPECT_EQ(eddf->alt, 364);
    EXPECT_TRUE(gf_readAirportNames());
    EXPECT_EQ(airportNames.at("EDDF"), "Frankfurt/Main");
    // Every airport of the sample traffic is in the table.
    for (const std::string& line : dvtn_test::readLines(dvtn_test::sourceDir() / "data/sample_traffic.txt")) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Takes the text before each comma, so what follows the last comma is not stored: a line
        // with 14 commas gives fields 0 to 13.
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            fields.push_back(line.substr(start, comma - start));
        // Counted from 0, these are the 13th and 14th fields, which hold airport codes. The word
        // null stands for no airport, and shorter lines are passed over.
        for (std::size_t f : {12u, 13u}) {
            if (fields.size() > f && fields[f] != "null") {
                EXPECT_TRUE(gf_findAirport(fields[f])) << fields[f];
            }
        }
    }
    // Reading again must replace the table and not add to it, hence the same size.
    EXPECT_TRUE(gf_readAirports());
    EXPECT_EQ(airportTable.size(), n);
}

TEST_F(SampleDataTest, FrankfurtFromTheStockBranch) {
    ASSERT_TRUE(gf_readAirports());
    parkAirport = *gf_findAirport("EDDF");
    const std::string path = gf_findApfPath("EDDF");
    EXPECT_EQ(path, "archive/stock/EDDF.xml");
    ApfHeader header;
    QualityFactors factors;
    ASSERT_EQ(gf_readApf(path, header, factors), "");
    EXPECT_EQ(header.publisher, "stock");
    EXPECT_EQ(header.airportName, "Frankfurt/Main");
    ASSERT_GE(standList.size(), 60u);
    // Stand numbers start at 1 and follow the position in the list without gaps: index 0 holds
    // number 1.
    for (std::size_t i = 0; i < standList.size(); ++i)
        EXPECT_EQ(standList[i].number, i + 1);
    // The MARS stand and its two halves overlap; the sample's apron row does not.
    const Stand& mars = *stand("A20");
    EXPECT_EQ(mars.neighbours.size(), 2u);
    EXPECT_TRUE(stand("V101")->neighbours.empty());
    EXPECT_TRUE(stand("H1")->heli);
    EXPECT_TRUE(stand("F201")->cargo);
    EXPECT_FALSE(stand("V101")->options.empty());
    // Every half-hour of every day has an aircraft for static parking.
    for (std::uint32_t day = 1; day <= 7; ++day) {
        // Collects the half-hours of one day over all the stands together; a single stand need not
        // cover the day, but no half-hour may be left open by all of them.
        HalfHours covered;
        for (const Stand& s : standList)
            for (const ParkPosOption& o : s.options)
                if (o.day == day)
                    covered |= o.halfHours;
        EXPECT_TRUE(covered.all()) << day;
    }
    EXPECT_GT(factors.real, 0);
    // Reading the park file also fills the main window's fields, which are compared here with the
    // factors and stands the same call produced.
    EXPECT_EQ(gf_windowText(&MainWindow::qualityText), lf_qualityText(factors));
    EXPECT_EQ(mainWindow.standCount.load(), standList.size());
    EXPECT_EQ(gf_windowText(&MainWindow::parkPublisher), "stock");
    EXPECT_EQ(gf_windowText(&MainWindow::parkAirportName), "Frankfurt/Main");
    EXPECT_EQ(mainWindow.parkTrafficWeek.load(), 51);
}

TEST_F(SampleDataTest, PackageAirportsFollowTheirLinks) {
    ZipArchive zip("server/myparvolan24/my_parvolan2024.zip");
    ASSERT_TRUE(zip.open());
    // The package is unpacked before the search, as the path found for EHAM is expected to come
    // from the link in its files.
    for (const auto& entry : zip.entries())
        folder.write("airports/my_parvolan/" + entry.name, *zip.readText(entry));
    EXPECT_EQ(gf_findApfPath("EHAM"), "archive/parvolan/EHAM.xml");
    ASSERT_TRUE(gf_readAirports());
    parkAirport = *gf_findAirport("EHAM");
    ApfHeader header;
    QualityFactors factors;
    EXPECT_EQ(gf_readApf(gf_findApfPath("EHAM"), header, factors), "");
    EXPECT_EQ(header.publisher, "parvolan");
    EXPECT_EQ(apfLearnedPath, "airports/learned/parvolan/EHAM.xml");
    // The third party files lie in folders with blanks, asked for with %20.
    EXPECT_EQ(lf_downloadApf("archive/thirdparty/Northwind%20Airports/EDDF.xml", "got.xml"), "");
}

}  // namespace
