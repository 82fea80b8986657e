// The embedded simulator reads the titles of aircraft.cfg files as the livery scan does: UTF-16
// files and a bare title with a ';' comment give the titles the scan stores.
#include "models/cfg_titles.h"

#include <gtest/gtest.h>

#include "platform/sim/embedded_sim.h"
#include "support/test_folder.h"

namespace {

using namespace zeb;

std::string lf_utf16le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(CfgTitlesTest, TheSimulatorKnowsTheTitlesTheScanStores) {
    const dvtn_test::TestFolder folder;
    folder.write("a/aircraft.cfg",
                 lf_utf16le("[fltsim.0]\r\ntitle=\"Wide Blue\"\r\n[General]\r\ntitle=Not A Livery\r\n"));
    folder.write("b/SimObjects/aircraft.cfg",
                 "[FLTSIM.0]\r\ntitle = Bare Red ; repainted\r\n[fltsim.1]\r\ntitle=\"Quoted Green\" ; note\r\n");
    // Without the scan's reader the bare title is cut and the UTF-16 file gives nothing.
    gf_setSimTitleReader({});
    EXPECT_EQ(gf_scanSimTitles(folder.path()), (std::set<std::string>{"Bare Red", "Quoted Green"}));
    gf_setSimTitleReader(gf_addCfgTitles);
    EXPECT_EQ(gf_scanSimTitles(folder.path()),
              (std::set<std::string>{"Wide Blue", "Bare Red ; repainted", "Quoted Green"}));
}

}  // namespace
