// Names from the disk in the add-on scan's logs: scenery files whose names hold a line feed and a
// byte that is no UTF-8, scanned from a Community folder, are named escaped in AirportsScanLog.txt
// and Log.txt, each line whole.
#include <algorithm>

#include <gtest/gtest.h>

#include "airportdata/addon_link.h"
#include "airportdata/addon_scan.h"
#include "airportdata/airport_table.h"
#include "airportdata/apf_fixture.h"
#include "base/config_params.h"
#include "base/util/string_helpers.h"
#include "base/worker_slots.h"
#include "bglwriter/bgl_writer.h"

using namespace zeb;
using namespace dvtn_test;
using namespace dvtn_bgl;
namespace fs = std::filesystem;

namespace {

class ScanNamesTest : public ApfTest {
  protected:
    void SetUp() override {
        ApfTest::SetUp();
        fs::create_directories(outputInfoFolder());
        DOWNLOAD_SERVER.value = "file://" + (folder.path() / "server").string() + "/";
        MSFS_2020.value = true;
        airportsLinkedFlag = false;
        workerLimit = 2;
    }
    void TearDown() override {
        workerLimit = 1;
        ApfTest::TearDown();
    }
};

TEST_F(ScanNamesTest, ScannedNamesWithALineFeedAndAnInvalidByteAreLoggedEscaped) {
    const fs::path scenery = folder.path() / "sim/Community/pkg\x01/scenery";
    BglParking tiny;
    tiny.radius = 0.5f;
    folder.write(scenery / "small\nstand\xFF.bgl", bglAirportFile({{"EHAM", {}, 0, {bglParkingRecord({tiny})}, {}}}));
    folder.write(scenery / "cut\r\ndamaged\xC3.bgl",
                 bglFileOf({bglSection(3, 0, {bglAirportRecord({"KPHX", {}, 0, {}, {}})}, 0x7FFFFFF0)}));
    lf_scanAirportRoots({folder.path() / "sim/Community"});

    const std::string escaped = (folder.path() / "sim/Community/pkg\\x01/scenery/").string();
    const std::vector<std::string> scanLog = readLines(outputInfoFolder() / "AirportsScanLog.txt");
    const auto has = [](const std::vector<std::string>& lines, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_TRUE(has(scanLog, "skipped position with radius 0.5 meters, in " + escaped + "small\\nstand\\xFF.bgl"));
    EXPECT_TRUE(has(scanLog, "===> scenery file " + escaped +
                                 "cut\\r\\ndamaged\\xC3.bgl read up to a fault, the rest skipped: it points past its "
                                 "end (word "));
    EXPECT_TRUE(logHas("===> Exception in lf_toParkingPositions: " + escaped + "cut\\r\\ndamaged\\xC3.bgl"));
    // no line was broken by a name, and none holds a byte that is no UTF-8
    for (const std::vector<std::string>& lines : {scanLog, logLines()})
        for (const std::string& line : lines) {
            EXPECT_FALSE(line.starts_with("stand") || line.starts_with("damaged")) << line;
            EXPECT_EQ(gf_escapeForLog(line), line) << line;
        }
}

}  // namespace
