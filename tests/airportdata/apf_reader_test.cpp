/*
 * Tests the reading of an airport's stand file: a test writes XML into the fixture's folder, calls
 * the reader on it and then inspects what it left behind. Outcomes come back in several ways: a
 * returned text that is empty on success, an exception for some errors, and shared globals such as
 * standList, parkAirport and mainWindow, along with the log. The table-driven tests overwrite one
 * and the same file for each case, so globals and log lines carry over from one case to the next
 * and the order of the cases matters.
 */
#include "airportdata/apf_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "airportdata/apf_fixture.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "base/util/geodesy.h"
#include "base/window_status.h"

using namespace zeb;
using dvtn_test::apfText;
using dvtn_test::param;

namespace {

// read() passes the two members to the reader, so a test can inspect them after the call. They are
// not reset between two reads in one test; what a later read leaves in them is the reader's own
// doing.
class ApfReaderTest : public dvtn_test::ApfTest {
  protected:
    std::string read(const std::string& path) { return gf_readApf(path, header, factors); }
    ApfHeader header;
    QualityFactors factors;
};

// Shared by the tests that have to get as far as the stands: without an altitude the read already
// ends in an error, as the "no altitude" case shows.
const std::string headerParams = param("airport_name", "Frankfurt/Main") + param("publisher", "Northwind Airports") +
                                 param("altitude", "364") + param("RT_traffic_week", "37");

// A1 and A2 are 0.0003 degrees of latitude apart, 0.0003 * 60 * 1852 = 33 m, which is less than
// their two radii of 20 m together, so each must list the other. H1 is more than a kilometre away
// and has no neighbour. The elements "unknown" and "parkposition" must be passed over, leaving
// three stands.
TEST_F(ApfReaderTest, ReadsStandsOptionsNeighboursAndTheParkBand) {
    folder.write(
        "airports/my_thirdparty/EDDF.xml",
        apfText(
            headerParams,
            R"(<parkpos id="A1" latitude="50.040000" longitude="8.560000" heading="90.0" radius="20.0" cargo="false" ramp="false">
<opt reg="" airl="DLH" type="A320" day="1" hh="14,15" cs="DLH1:DLH2"/><opt reg="D-AIZB" airl="DLH" type="A320" soft="true" day="7" hh="0"/></parkpos>
<parkpos id="A2" latitude="50.040300" longitude="8.560000" heading="270.0" radius="20.0" cargo="true" ramp="true"><unknown/></parkpos>
<parkposition id="ignored"/><parkpos id="H1" latitude="50.050000" longitude="8.570000" radius="10.0" heli="true"/>)"));
    EXPECT_EQ(read("airports/my_thirdparty/EDDF.xml"), "");
    ASSERT_EQ(standList.size(), 3u);
    const Stand& a1 = standList[0];
    EXPECT_EQ(a1.number, 1u);
    // The file gives degrees and metres while a Stand holds radians and nautical miles, hence pi /
    // 2 for 90.0 and the factor on the radius.
    EXPECT_NEAR(a1.heading, pi / 2, 1e-12);
    EXPECT_NEAR(a1.radius * metresPerNm, 20.0, 1e-9);
    // Neighbours are listed by stand number, which starts at 1, and not by index: A2 sits at index
    // 1 but appears here as 2.
    EXPECT_EQ(a1.neighbours, std::vector<std::uint32_t>{2});  // 33 m apart
    EXPECT_EQ(standList[1].neighbours, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(standList[2].neighbours.empty());
    EXPECT_TRUE(standList[1].cargo && standList[1].ramp && standList[2].heli);
    ASSERT_EQ(a1.options.size(), 2u);
    EXPECT_EQ(a1.options[0].callsign2, "DLH2");
    // The first option has no soft attribute and counts as real; the second says soft="true" and
    // gets 0.
    EXPECT_EQ(a1.options[0].real, 1u);
    EXPECT_EQ(a1.options[1].real, 0u);
    EXPECT_EQ(a1.options[1].serial, 2);
    EXPECT_EQ(a1.options[1].fromFile, 1u);
    EXPECT_EQ(header.airportName, "Frankfurt/Main");
    EXPECT_EQ(header.altitude, 364);
    EXPECT_EQ(parkAirport.alt, 364);
    // The file has neither Qf_real nor Qf_soft, and a missing factor reads as -1. The window text
    // for that pair is two blanks, checked further down.
    EXPECT_EQ(factors, (QualityFactors{-1, -1}));
    EXPECT_TRUE(parkAirportLoaded.load());
    EXPECT_EQ(rtTrafficWeek, 37u);
    EXPECT_EQ(apfLearnedPath, "airports/learned/thirdparty/Northwind Airports/EDDF.xml");

    EXPECT_EQ(mainWindow.standCount.load(), 3u);
    EXPECT_EQ(mainWindow.parkTrafficWeek.load(), 37);
    EXPECT_EQ(gf_windowText(&MainWindow::parkPublisher), "Northwind Airports");
    EXPECT_EQ(gf_windowText(&MainWindow::qualityText), "  ");
    EXPECT_EQ(parking_percentage.value, 30);
    EXPECT_TRUE(logHas("Airport file read from \"airports/my_thirdparty/EDDF.xml\" for Frankfurt/Main"));
    EXPECT_TRUE(logHas("          num_parkpos             : 3"));
    EXPECT_TRUE(logHas("          parking_percentage      : 30%"));
}

// Some failures come back as the returned text and others as an exception, so both are brought
// into one string and compared with the same column of the table.
TEST_F(ApfReaderTest, RefusalsAndErrors) {
    const std::string stand = R"(<parkpos id="A1" latitude="50.04" longitude="8.56" radius="20"/>)";
    struct Case {
        const char* name;
        std::string text;
        std::string result;  // expected result, or the exception's text
    } cases[] = {
        {"damaged", "<meta><info", "airports/my_thirdparty/EDDF.xml could not be loaded: "},
        {"no meta", "<parameters/>", "airports/my_thirdparty/EDDF.xml but refused to load, copyright problem"},
        {"no altitude", apfText(param("publisher", "x"), stand), "65: Parameter altitude not found"},
        {"repeated id", apfText(headerParams, stand + stand), "94: Parking position A1 appears more than once?"},
        {"repeated empty id", apfText(headerParams, "<parkpos/><parkpos/>"),
         "94: Parking position  appears more than once?"},
        {"no stands", apfText(headerParams, ""), "no stands found"},
        {"hostile numbers",
         apfText(
             headerParams,
             R"(<parkpos id="N" latitude="nan" longitude="8"/><parkpos id="I" latitude="50" longitude="8" radius="inf"/>
<parkpos id="R" latitude="91" longitude="8"/><parkpos id="H" latitude="50" longitude="8" heading="-inf"/>)"),
         "no stands found"},
    };
    // Only the start of the result is compared, which lets the "damaged" case leave out the detail
    // that follows its colon. An empty expected text would match any result, so a new case needs a
    // real one.
    for (const Case& c : cases) {
        folder.write("airports/my_thirdparty/EDDF.xml", c.text);
        std::string result;
        try {
            result = read("airports/my_thirdparty/EDDF.xml");
        } catch (const UserErrorException& e) {
            result = e.what();
        }
        EXPECT_EQ(result.substr(0, c.result.size()), c.result) << c.name << ": " << result;
    }
    // The log still holds the lines of the earlier cases, so it can be searched after the loop.
    // All four stands with bad numbers are dropped one by one, and the file fails only because
    // none is left.
    EXPECT_TRUE(logHas("===> parkpos N skipped: latitude nan"));
    EXPECT_TRUE(logHas("===> meta data incorrect?"));
    EXPECT_EQ(read(""), "gf_readApf xml is empty...");
    // Done last, because the reads above need an airport to be set to get past this check.
    parkAirport.code.clear();
    EXPECT_EQ(read("airports/my_thirdparty/EDDF.xml"), "gf_readApf no park airport set");
}

// Factors from 0 to 100 are kept and numbers outside become -1, each judged by itself: 2147483647
// with 55 gives -1 and 55. A text that is no number, such as "x", reads as 0 and not as none.
TEST_F(ApfReaderTest, QualityFactorsOutsideTheirRangeReadAsNone) {
    const std::string stand = R"(<parkpos id="A1" latitude="50.04" longitude="8.56" radius="20"/>)";
    const struct {
        const char* real;
        const char* soft;
        QualityFactors expected;
    } cases[] = {{"0", "100", {0, 100}}, {"101", "-2", {-1, -1}}, {"2147483647", "55", {-1, 55}}, {"x", "7", {0, 7}}};
    // The factors member still holds the pair of the case before, so getting -1 and -1 right after
    // 0 and 100 shows that a refused value also replaces the old one.
    for (const auto& c : cases) {
        folder.write("airports/my_thirdparty/EDDF.xml",
                     apfText(headerParams + param("Qf_real", c.real) + param("Qf_soft", c.soft), stand));
        EXPECT_EQ(read("airports/my_thirdparty/EDDF.xml"), "");
        EXPECT_EQ(factors, c.expected) << c.real << "/" << c.soft;
    }
}

// Large files are read side by side; what they give, and the log lines in file order, stays
// as in a read one stand after the other.
TEST_F(ApfReaderTest, LargeFilesReadAsSmallOnes) {
    constexpr int n = 600;
    // Values are derived from s and k so that a stand or option landing in the wrong place shows
    // up. Stand 50 has "2,47" as the hours of its first option, as 50 % 48 is 2, and callsigns
    // C500 to C502. Only the second option takes its hours from the caller.
    const auto standText = [](int s, const char* latitude, const char* hours) {
        std::string text =
            fmt::format(R"(<parkpos id="S{}" latitude="{}" longitude="{:.6f}" heading="{}" radius="30" cargo="{}">)", s,
                        latitude, 8.5 + s * 0.001, s % 360, s % 3 == 0 ? "true" : "false");
        for (int k = 0; k < 3; ++k)
            text += fmt::format(R"(<opt reg="" airl="A{}" type="T{}" day="{}" hh="{}" cs="C{}"{}/>)", s, k, k + 1,
                                k == 1 ? hours : fmt::format("{},{}", (s + k) % 48, 47 - k), s * 10 + k,
                                k == 2 ? R"( soft="true")" : "");
        return text + "</parkpos>";
    };
    const struct {
        const char* name;
        int damaged;       // a stand with latitude "nan", or -1
        int carefulHours;  // a stand whose second option's "hh" needs the careful reading, or -1
        int repeat;        // a stand with the id of stand 10, or -1
    } cases[] = {{"clean", -1, -1, -1},
                 {"careful hours", -1, 450, -1},
                 {"damaged stand", 400, -1, -1},
                 {"repeated id after a damaged stand", 300, -1, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stands;
        for (int s = 0; s < n; ++s) {
            // In the repeat case stand 550 is damaged as well. It lies behind the repeated id at
            // 500, so its log line would betray a read that went on too far.
            std::string text = standText(s, s == c.damaged || (s == 550 && c.repeat > 0) ? "nan" : "50.01",
                                         s == c.carefulHours ? " 5,x" : "9,10");
            // The 6 is the length of the quoted id with three digits, such as "S500" with its
            // quotes, so a repeat has to lie between 100 and 999.
            if (s == c.repeat)
                text.replace(text.find(fmt::format("\"S{}\"", s)), 6, "\"S10\"");
            stands += text;
        }
        folder.write("airports/my_thirdparty/EDDF.xml", apfText(headerParams, stands));
        if (c.repeat >= 0) {
            EXPECT_THROW(read("airports/my_thirdparty/EDDF.xml"), UserErrorException);
            EXPECT_TRUE(logHas("===> parkpos S300 skipped: latitude nan"));
            EXPECT_FALSE(logHas("parkpos S550 skipped"));  // after the repeat: never read
            continue;
        }
        ASSERT_EQ(read("airports/my_thirdparty/EDDF.xml"), "");
        ASSERT_EQ(standList.size(), c.damaged >= 0 ? n - 1u : n + 0u);
        for (std::size_t i = 0; i < standList.size(); ++i) {
            const Stand& st = standList[i];
            // Turns the place in the list back into the number used to build the text: with stand
            // 400 dropped, index 399 is still S399 but index 400 is S401. The stand's own number
            // has no such gap and follows the list.
            const int s = static_cast<int>(i) + (c.damaged >= 0 && static_cast<int>(i) >= c.damaged);
            ASSERT_EQ(st.id, fmt::format("S{}", s));
            EXPECT_EQ(st.number, i + 1);
            EXPECT_EQ(st.cargo, s % 3 == 0);
            EXPECT_NEAR(st.longitude, 8.5 + s * 0.001, 1e-9);
            ASSERT_EQ(st.options.size(), 3u);
            for (int k = 0; k < 3; ++k) {
                const ParkPosOption& o = st.options[static_cast<std::size_t>(k)];
                EXPECT_EQ(o.serial, k + 1);
                EXPECT_EQ(o.airline, fmt::format("A{}", s));
                EXPECT_EQ(o.callsign1, fmt::format("C{}", s * 10 + k));
                EXPECT_EQ(o.real, k == 2 ? 0u : 1u);
                EXPECT_EQ(o.day, static_cast<std::uint32_t>(k + 1));
            }
            const HalfHours second = st.options[1].halfHours;
            // " 5,x" yields half hour 5 alone: the leading blank is accepted and the part that is
            // no number adds nothing. The other stands have "9,10", bits 9 and 10.
            EXPECT_EQ(second,
                      HalfHours((1ull << (s == c.carefulHours ? 5 : 9)) | (s == c.carefulHours ? 0 : 1ull << 10)));
            EXPECT_EQ(st.options[0].halfHours, HalfHours((1ull << (s % 48)) | (1ull << 47)));
        }
        // (The log holds the lines of the cases before, in the order of the table.)
        if (c.damaged >= 0) {
            EXPECT_TRUE(logHas("===> parkpos S400 skipped: latitude nan"));
        } else {
            EXPECT_FALSE(logHas("skipped"));
        }
        // The damaged case runs after the careful one and would still find its line in the log, so
        // only the clean case can check that the line is absent.
        if (c.carefulHours >= 0) {
            EXPECT_TRUE(logHas("===> exception stoi in lf_hours2bitset"));
        } else if (c.damaged < 0) {
            EXPECT_FALSE(logHas("in lf_hours2bitset"));
        }
    }
}

// Each number is padded to two places. With no factor at all the text is two blanks, while a
// missing real factor beside a soft one is written out as -1.
TEST(QualityTextTest, Forms) {
    EXPECT_EQ(lf_qualityText({-1, -1}), "  ");
    EXPECT_EQ(lf_qualityText({45, 3}), "45");
    EXPECT_EQ(lf_qualityText({-1, 30}), "-1/30");
    EXPECT_EQ(lf_qualityText({5, 7}), " 5/ 7");
}

}  // namespace
