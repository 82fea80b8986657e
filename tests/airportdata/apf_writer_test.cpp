#include "airportdata/apf_writer.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "airportdata/apf_fixture.h"
#include "airportdata/apf_reader.h"
#include "airportdata/quality_factors.h"
#include "base/config_params.h"
#include "base/zip_archive.h"
#include "models/model_database.h"

using namespace zeb;

namespace {

class ApfWriterTest : public dvtn_test::ApfTest {
  protected:
    static ApfData data(std::vector<Stand> stands, const std::string& publisher = "stock") {
        return {"EDDF", "Frankfurt/Main", "C:/scenery/x.bgl", publisher, "Maker", "Me", "Title", {5, 6},
                364,    std::move(stands)};
    }
    static Stand stand(const char* id, bool heli = false) {
        ParkPosOption o;
        o.airline = "DLH";
        o.type = "A320";
        o.halfHours.set(14);
        o.halfHours.set(15);
        o.halfHours.set(40);
        o.serial = 1;
        o.day = 3;
        o.real = 1;
        ParkPosOption aside = o;
        aside.serial = 0;
        return Stand(id, {o, aside}, {51.4706, 8.5, pi / 2}, 25, !heli, true, heli);
    }
    // The document's text, as saved.
    static std::string text(const ApfData& d, int mode) {
        std::string out;
        gf_appendApfText(d, mode, out);
        return out;
    }
};

TEST_F(ApfWriterTest, GeneratedFileIsFullWithoutOptionsAndReadsBack) {
    auto d = data({stand("A1"), stand("H1", true)}, "unknown");
    const std::string t = text(d, 1);
    EXPECT_NE(
        t.find(
            R"(<parkpos id="A1" latitude="51.470600" longitude="8.500000" heading="90.0" radius="25.0" cargo="true" ramp="true" />)"),
        std::string::npos)
        << t;
    EXPECT_NE(
        t.find(
            R"(<parkpos id="H1" latitude="51.470600" longitude="8.500000" heading="90.0" radius="25.0" heli="true" ramp="true" />)"),
        std::string::npos);
    EXPECT_EQ(t.find("<opt"), std::string::npos);
    for (const char* item :
         {"\"altitude\" value=\"364\"", "\"num_parkpos\" value=\"2\"", "\"BGLpath\" value=\"C:/scenery/x.bgl\"",
          "\"manufacturer\" value=\"Maker\"", "\"creator\" value=\"Me\""})
        EXPECT_NE(t.find(item), std::string::npos) << item;
    EXPECT_EQ(t.find("LATERAL_RANGE"), std::string::npos);
    EXPECT_EQ(t.find("Qf_real"), std::string::npos);

    ASSERT_TRUE(gf_writeApf(d, "airports/my_thirdparty/EDDF.xml", 1));
    ApfHeader header;
    QualityFactors factors;
    EXPECT_EQ(gf_readApf("airports/my_thirdparty/EDDF.xml", header, factors), "");
    ASSERT_EQ(standList.size(), 2u);
    EXPECT_TRUE(standList[1].heli && !standList[1].cargo);
    EXPECT_NEAR(standList[0].heading, pi / 2, 1e-12);
    EXPECT_TRUE(standList[0].options.empty());
    EXPECT_FALSE(gf_writeApf(d, "airports/no_such_folder/EDDF.xml", 1));
}

TEST_F(ApfWriterTest, LearnedFileFormsAndOptions) {
    // Registrations the database knows are written without airline and type.
    ZipArchive zip(dvtn_test::sourceDir() / "data/server/dbase.zip");
    ASSERT_TRUE(zip.open());
    folder.write("input/dbase.xml", *zip.readText(zip.entries().at(0)));
    gf_readDbaseFile("input/dbase.xml");

    Stand plain = stand("A1");
    plain.options[0].registration = "PH-EXA";
    plain.options[0].callsign1 = "KLM1";
    plain.options[0].callsign2 = "KLM2";
    plain.options.push_back(plain.options[0]);
    plain.options[2].registration = "";
    plain.options[2].real = 0;
    plain.options[2].callsign1 = plain.options[2].callsign2 = "";
    Stand changed = stand("A2");
    changed.radiusChanged = true;
    Stand manual = stand("M1");
    manual.manual = true;
    MAX_LIVE.value = -1;
    std::string t = text(data({plain, changed, manual}, "Unknown"), 0);
    EXPECT_NE(t.find(R"(<parkpos id="A1">)"), std::string::npos) << t;
    EXPECT_NE(t.find(R"(<opt reg="PH-EXA" day="3" hh="14,15,40" cs="KLM1:KLM2" />)"), std::string::npos) << t;
    EXPECT_NE(t.find(R"(<opt reg="" airl="DLH" type="A320" soft="true" day="3" hh="14,15,40" />)"), std::string::npos);
    EXPECT_NE(t.find(R"(<parkpos id="A2" radius_change="true" radius="25.0">)"), std::string::npos);
    EXPECT_NE(t.find(R"(ramp="true" manual="true">)"), std::string::npos);
    EXPECT_EQ(t.find("BGLpath"), std::string::npos);
    EXPECT_EQ(t.find("altitude"), std::string::npos);
    EXPECT_EQ(t.find("MAX_LIVE"), std::string::npos);
    for (const char* item : {"LATERAL_RANGE", "AUTO_RANGE", "WEEK", "PARK_FAKE", "PARK_SOFT", "parking_percentage",
                             "INITIAL_LOAD_ONLY", "MAX_FIT", "LEARN_SOFT"})
        EXPECT_NE(t.find(item), std::string::npos) << item;
    MAX_LIVE.value = 0;
    t = text(data({}), 0);
    EXPECT_NE(t.find(R"("MAX_LIVE" value="0")"), std::string::npos);
    EXPECT_NE(t.find(R"("num_parkpos" value="0")"), std::string::npos);
    EXPECT_NE(t.find("<parkpositions />"), std::string::npos) << t;
}

// The direct text is what a document save of the same elements gives (read back and saved again
// it stays byte for byte the same), in both modes, with values that need escaping.
TEST_F(ApfWriterTest, TextIsWhatADocumentSaveGives) {
    Stand withOptions = stand("A&1");
    withOptions.options[0].callsign1 = "K<L\"M";
    withOptions.options[0].callsign2 = "2\t";
    Stand asideOnly = stand("A2");
    asideOnly.options.erase(asideOnly.options.begin());
    asideOnly.radiusChanged = asideOnly.cargoChanged = true;
    Stand manual = stand("M1", true);
    manual.manual = true;
    manual.heading = std::nan("");
    ApfData d = data({withOptions, asideOnly, manual}, "unknown");
    d.airportName = "Caf\xc3\xa9 \"&\" <x>\r\n";
    d.bglPath = std::string("C:/a\0b", 7);
    MAX_LIVE.value = 4;
    for (const bool handmade : {false, true})
        for (const int mode : {0, 1}) {
            apfHandmade = handmade;
            const std::string t = text(d, mode);
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(t.c_str())) << t;
            std::ostringstream again;
            doc.save(again, "\t", pugi::format_default, pugi::encoding_utf8);
            EXPECT_EQ(t, again.str()) << "mode " << mode << " handmade " << handmade;
            EXPECT_STREQ(doc.child("parameters").first_child().attribute("value").value(), d.airportName.c_str());
            EXPECT_EQ(doc.child("parkpositions").first_child().child("opt").attribute("cs").value(),
                      mode == 0 ? std::string("K<L\"M:2\t") : std::string());
        }
    apfHandmade = false;
    MAX_LIVE.value = 0;
    EXPECT_NE(text(d, 1).find(R"("BGLpath" value="C:/a" />)"), std::string::npos);
    EXPECT_NE(
        text(d, 0).find(R"(<parkpos id="A2" radius_change="true" radius="25.0" cargo_change="true" cargo="true" />)"),
        std::string::npos);
    EXPECT_NE(text(d, 0).find(R"(heading="NAN")"), std::string::npos);
}

TEST(QualityFactorTest, Table) {
    const auto stands = [](int count, std::initializer_list<ParkPosOption> options) {
        std::vector<Stand> list;
        for (int i = 0; i < count; ++i)
            list.emplace_back("S", i == 0 ? std::vector<ParkPosOption>(options) : std::vector<ParkPosOption>{},
                              StandPose{50, 8, 0}, 20, false, false, false);
        return list;
    };
    ParkPosOption real;
    real.serial = 1;
    real.day = 3;
    real.real = 1;
    for (int k = 0; k < 10; ++k)
        real.halfHours.set(static_cast<std::size_t>(k));
    ParkPosOption aside = real;
    aside.serial = 0;
    EXPECT_EQ(gf_qualityFactor(stands(2, {})), (QualityFactors{-1, -1}));
    EXPECT_EQ(gf_qualityFactor(stands(1, {aside})), (QualityFactors{0, 0}));
    EXPECT_EQ(gf_qualityFactor(stands(1, {real})), (QualityFactors{64, 0}));
    EXPECT_EQ(gf_qualityFactor(stands(2, {real})), (QualityFactors{32, 0}));
    EXPECT_EQ(gf_qualityFactor(stands(1, {real, real})), (QualityFactors{64, 0}));
    std::vector<ParkPosOption> many;
    for (int i = 0; i < 250; ++i) {
        ParkPosOption o = real;
        o.day = static_cast<std::uint32_t>(i % 7 + 1);
        o.halfHours.set();
        o.real = 0;
        many.push_back(o);
    }
    auto full = stands(1, {});
    full[0].options = many;
    EXPECT_EQ(gf_qualityFactor(full), (QualityFactors{0, 100}));
}

}  // namespace
