/*
 * Tests the writing of stand files and the quality factors worked out from a stand list. Mode 1
 * writes a stand with position, size and kind but without options; mode 0 writes the options and,
 * for a stand that is neither manual nor in a handmade file, only what was changed. The writer
 * builds its text directly, so it is checked against pugixml in two ways: by parsing and saving it
 * again, and by building the same tree separately in documentSave(). Globals such as apfHandmade
 * and MAX_LIVE steer the output, so tests that change them put them back.
 */
#include "airportdata/apf_writer.h"

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "airportdata/apf_fixture.h"
#include "airportdata/apf_reader.h"
#include "airportdata/quality_factors.h"
#include "base/config_params.h"
#include "base/xml_meta.h"
#include "base/zip_archive.h"
#include "models/model_database.h"

using namespace zeb;

namespace {

class ApfWriterTest : public dvtn_test::ApfTest {
  protected:
    // The publisher decides part of the output: exactly "unknown" adds the path, manufacturer and
    // creator parameters, while "stock" leaves them out.
    static ApfData data(std::vector<Stand> stands, const std::string& publisher = "stock") {
        return {"EDDF", "Frankfurt/Main", "C:/scenery/x.bgl", publisher, "Maker", "Me", "Title", {5, 6},
                364,    std::move(stands)};
    }
    // Gives a stand with two options that differ only in serial. Serial 0 marks an option the
    // writer leaves out, so one "opt" element at most is expected from an unmodified stand. The
    // radius is passed in metres, and cargo is the opposite of heli.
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
        // The writer appends to the string it is given, so each call starts with an empty one.
        std::string out;
        gf_appendApfText(d, mode, out);
        return out;
    }
};

// A helicopter stand carries heli in the place of cargo, not both. The quality factors 5 and 6 in
// the data stay out, since they are written for handmade files only.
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

    // The round trip loses nothing here because 90.0 degrees and 25.0 metres are exact with one
    // decimal. A missing folder is not created: the write reports false.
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
    // stand() has already put its serial 0 option at index 1, so this copy lands at index 2. It
    // becomes a soft option without registration or callsigns, which has to name airline and type
    // itself and gets no cs attribute.
    plain.options.push_back(plain.options[0]);
    plain.options[2].registration = "";
    plain.options[2].real = 0;
    plain.options[2].callsign1 = plain.options[2].callsign2 = "";
    Stand changed = stand("A2");
    changed.radiusChanged = true;
    Stand manual = stand("M1");
    manual.manual = true;
    // A negative MAX_LIVE is left out of the file, whereas 0 is a value and is written, as the
    // second half of the test checks.
    MAX_LIVE.value = -1;
    // "Unknown" with a capital is an ordinary publisher, so BGLpath must not appear. In mode 0 the
    // three stands take three forms: A1 has its id alone, A2 adds the changed radius, and M1 is
    // written in full since it is manual.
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
    // An empty stand list still gives a count of 0 and a self-closing list element.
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
    // With the first option erased only the serial 0 one is left. The stand then has an option in
    // memory but none in the file, and its element must close itself just like one without
    // options.
    Stand asideOnly = stand("A2");
    asideOnly.options.erase(asideOnly.options.begin());
    asideOnly.radiusChanged = asideOnly.cargoChanged = true;
    Stand manual = stand("M1", true);
    manual.manual = true;
    manual.heading = std::nan("");
    ApfData d = data({withOptions, asideOnly, manual}, "unknown");
    d.airportName = "Caf\xc3\xa9 \"&\" <x>\r\n";
    // The 7 bytes include a NUL after "C:/a". Attribute values end at the first NUL, so the b
    // behind it is not written.
    d.bglPath = std::string("C:/a\0b", 7);
    MAX_LIVE.value = 4;
    for (const bool handmade : {false, true})
        for (const int mode : {0, 1}) {
            apfHandmade = handmade;
            const std::string t = text(d, mode);
            // Parsing turns a bare tab or line break in an attribute into a blank. The airport
            // name with its \r\n and the callsign with its tab therefore come back intact only if
            // the writer escaped them as character references.
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(t.c_str())) << t;
            std::ostringstream again;
            doc.save(again, "\t", pugi::format_default, pugi::encoding_utf8);
            EXPECT_EQ(t, again.str()) << "mode " << mode << " handmade " << handmade;
            EXPECT_STREQ(doc.child("parameters").first_child().attribute("value").value(), d.airportName.c_str());
            // Mode 1 writes no options. pugixml then returns an empty node whose attribute reads
            // as an empty string, so no separate check is needed.
            EXPECT_EQ(doc.child("parkpositions").first_child().child("opt").attribute("cs").value(),
                      mode == 0 ? std::string("K<L\"M:2\t") : std::string());
        }
    // The checks below need this: in a handmade file A2 would be written in full, without the
    // radius_change and cargo_change attributes.
    apfHandmade = false;
    MAX_LIVE.value = 0;
    EXPECT_NE(text(d, 1).find(R"("BGLpath" value="C:/a" />)"), std::string::npos);
    EXPECT_NE(
        text(d, 0).find(R"(<parkpos id="A2" radius_change="true" radius="25.0" cargo_change="true" cargo="true" />)"),
        std::string::npos);
    EXPECT_NE(text(d, 0).find(R"(heading="NAN")"), std::string::npos);
}

// The file as a document tree would hold it, built attribute by attribute from the data with the
// number texts of the format itself, and saved with tab indentation: the writer's text must be
// byte for byte this save (from "<parameters>" on; the meta block has tests of its own). No
// database is loaded, so every option carries its airline and type.
std::string documentSave(const ApfData& d, int mode) {
    pugi::xml_document doc;
    pugi::xml_node parameters = doc.append_child("parameters");
    const auto parameter = [&](const char* name, const std::string& value) {
        gf_appendNameValue(parameters, "parameter", name, value);
    };
    const auto boolText = [](bool b) { return b ? "true" : "false"; };
    parameter("airport_name", d.airportName);
    parameter("publisher", d.publisher);
    if (apfHandmade)
        parameter("handmade", "true");
    // Altitude belongs to the full forms: a plain mode 0 file does without it.
    if (apfHandmade || mode == 1)
        parameter("altitude", fmt::format("{}", d.altitude));
    parameter("num_parkpos", fmt::format("{}", d.stands.size()));
    if (apfHandmade) {
        parameter("Qf_real", fmt::format("{}", d.qualityFactors.real));
        parameter("Qf_soft", fmt::format("{}", d.qualityFactors.soft));
    }
    if (d.publisher == "unknown") {
        parameter("BGLpath", d.bglPath);
        parameter("manufacturer", d.manufacturer);
        parameter("creator", d.creator);
    }
    if (mode == 0) {
        parameter("LATERAL_RANGE", fmt::format("{}", LATERAL_RANGE.value));
        parameter("AUTO_RANGE", boolText(AUTO_RANGE.value));
        parameter("WEEK", boolText(WEEK.value));
        parameter("PARK_FAKE", boolText(PARK_FAKE.value));
        parameter("PARK_SOFT", boolText(PARK_SOFT.value));
        parameter("parking_percentage", fmt::format("{}", parking_percentage.value));
        parameter("INITIAL_LOAD_ONLY", boolText(INITIAL_LOAD_ONLY.value));
        parameter("MAX_FIT", fmt::format("{}", MAX_FIT.value));
        if (MAX_LIVE.value >= 0)
            parameter("MAX_LIVE", fmt::format("{}", MAX_LIVE.value));
        parameter("LEARN_SOFT", boolText(LEARN_SOFT.value));
    }
    pugi::xml_node list = doc.append_child("parkpositions");
    for (const Stand& s : d.stands) {
        pugi::xml_node p = list.append_child("parkpos");
        // Assigning through c_str() ends the value at the first NUL, so the id made of AB, NUL and
        // CD is saved as "AB". The writer has to cut it at the same place.
        const auto attribute = [&](const char* name, const std::string& value) {
            p.append_attribute(name) = value.c_str();
        };
        attribute("id", s.id);
        // Any one of the three conditions brings the full form, and then the change marks are not
        // written even if they are set.
        if (mode == 1 || apfHandmade || s.manual) {
            attribute("latitude", fmt::format("{:.6f}", s.latitude));
            attribute("longitude", fmt::format("{:.6f}", s.longitude));
            // The factor is 180 / pi, so pi / 2 gives "90.0". The capital F in the format matters
            // for values that are not finite: they come out as NAN and INF in capitals.
            attribute("heading", fmt::format("{:.1F}", s.heading * 57.29577951308232));
            // Nautical miles back to metres: a stand of 25 m is held as about 0.0135 and written
            // as "25.0".
            attribute("radius", fmt::format("{:.1F}", s.radius * 1852));
            // One attribute with a name that depends on the kind: heli is then always "true", and
            // the cargo flag of a helicopter stand is lost in the file.
            attribute(s.heli ? "heli" : "cargo", boolText(s.heli || s.cargo));
            attribute("ramp", boolText(s.ramp));
            if (s.manual)
                attribute("manual", "true");
        } else {
            if (s.radiusChanged) {
                attribute("radius_change", "true");
                attribute("radius", fmt::format("{:.1F}", s.radius * 1852));
            }
            if (s.cargoChanged) {
                attribute("cargo_change", "true");
                attribute("cargo", boolText(s.cargo));
            }
        }
        for (const ParkPosOption& o : s.options) {
            // Skipping happens before the element is created, so a stand whose options are all
            // left out stays without children and is saved self-closing.
            if (mode == 1 || o.serial == 0)
                continue;
            pugi::xml_node opt = p.append_child("opt");
            opt.append_attribute("reg") = o.registration.c_str();
            opt.append_attribute("airl") = o.airline.c_str();
            opt.append_attribute("type") = o.type.c_str();
            if (o.real == 0)
                opt.append_attribute("soft") = "true";
            opt.append_attribute("day") = fmt::format("{}", o.day).c_str();
            opt.append_attribute("hh") = lf_bitset2hours(o.halfHours).c_str();
            // The colon appears only with a second callsign. If just the first is missing the text
            // starts with the colon, and with both missing there is no attribute at all.
            const std::string cs = o.callsign2.empty() ? o.callsign1 : o.callsign1 + ":" + o.callsign2;
            if (!cs.empty())
                opt.append_attribute("cs") = cs.c_str();
        }
    }
    // The declaration is turned off because the caller compares from the parameters element on,
    // behind the declaration and the meta block.
    std::ostringstream saved;
    doc.save(saved, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return saved.str();
}

// Stands of every form with awkward texts (entities at every place of a word, control
// characters, a NUL ending the id, UTF-8, an id longer than a line) and numbers (random
// positions, halves of the last decimal and their neighbours, -0, negatives, values too large
// for the quick way, not finite).
std::vector<Stand> awkwardStands() {
    const double inf = std::numeric_limits<double>::infinity();
    // The digits count out places in groups of eight: in "1234567&" the character to escape is the
    // 8th byte, in "12345678&" the 9th, and in the two after that the 16th and the 1st. The long
    // ids have one with an entity after 300 plain characters and one with nothing to escape.
    const std::vector<std::string> ids = {"A1",
                                          "GATE_A 12",
                                          "",
                                          "&<\"",
                                          "1234567&",
                                          "12345678&",
                                          "123456789012345\"",
                                          "<234567890123456",
                                          "tab\there\x01\x1f",
                                          std::string("AB\0CD", 5),
                                          "Caf\xc3\xa9 \xe2\x82\xac >'",
                                          std::string(300, 'L') + "&" + std::string(40, 'x'),
                                          std::string(250, 'M')};
    // Coordinates are written with six decimals and heading and radius with one, so halves such as
    // 0.15 and 89.0000005 probe the rounding in either format. -1e-9 rounds to zero but keeps its
    // minus sign.
    const std::vector<double> numbers = {0.0,   -0.0,   -1e-9,       0.05,          0.15,         0.25,
                                         12.25, -12.25, 179.9999995, -179.99999949, 51.4706005,   1e12,
                                         -3e15, inf,    -inf,        std::nan(""),  999999999.96, 89.0000005};
    std::vector<Stand> stands;
    // A fixed seed repeats the same engine sequence in each run, so a mismatch can be reproduced.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> degrees(-180, 180);
    for (int i = 0; i < 600; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        double lat = degrees(random) / 2, lon = degrees(random);
        double heading = degrees(random) * 0.017453292519943295, metres = 5 + (i % 200) * 0.35;
        // Each third stand replaces the random values. The offsets 5 and 9 give its three fields
        // different numbers: stand 0 has latitude 0.0, a heading of 0.25 degrees and a radius of
        // -179.99999949 m.
        if (i % 3 == 0) {
            lat = numbers[k % numbers.size()];
            // Moves the longitude to the middle between two neighbouring six-decimal values, as
            // near as a double gets, for instance 8.1234565. Even stands go below the rounded
            // value and odd ones above it.
            lon = (std::round(lon * 1e6) + (i % 2 ? 0.5 : -0.5)) / 1e6;
            heading = numbers[(k + 5) % numbers.size()] / 57.29577951308232;
            metres = numbers[(k + 9) % numbers.size()];
        }
        ParkPosOption o;
        o.airline = i % 5 ? "DLH" : "A&<";
        o.type = "A320";
        o.registration = i % 4 ? "" : "D-AI\"B";
        o.callsign1 = i % 3 ? "DLH1" : "";
        o.callsign2 = i % 2 ? "x\t<" : "";
        o.halfHours.set(k % 48);
        // Both options of a stand are copies of o, so each seventh stand has options of which none
        // is written.
        o.serial = i % 7 ? 1 : 0;
        o.day = static_cast<std::uint32_t>(i % 7 + 1);
        o.real = static_cast<std::uint32_t>(i % 2);
        // The first 26 stands go through the 13 ids twice unchanged, and later ones get their
        // number appended. Repeated ids, which the reader refuses, do no harm since this text is
        // never read back. The differing divisors also mix the flags: stand 33 is both cargo and
        // heli.
        Stand& s = stands.emplace_back(ids[k % ids.size()] + (i < 26 ? "" : std::to_string(i)),
                                       std::vector<ParkPosOption>{o, o}, StandPose{lat, lon, heading}, metres,
                                       i % 4 == 1, i % 3 != 1, i % 11 == 0);
        s.manual = i % 13 == 0;
        s.radiusChanged = i % 5 == 0;
        s.cargoChanged = i % 6 == 0;
        if (i % 9 == 0)
            s.options.clear();
    }
    // The longest lines written in one piece, and the first id too long for that.
    for (const std::size_t size : {64, 65}) {
        Stand& s = stands.emplace_back(std::string(size, 'W'), std::vector<ParkPosOption>{},
                                       StandPose{-999999999.96, -999999999.9999, -17453292.5}, -999999999.9, false,
                                       false, false);
        // Manual stands are written in full in mode 0 too, so the long line appears in all four
        // combinations.
        s.manual = true;
    }
    return stands;
}

TEST_F(ApfWriterTest, TextIsByteForByteTheDocumentSave) {
    ApfData d = data(awkwardStands(), "unknown");
    d.airportName = "Caf\xc3\xa9 \"&\" <x>\r\n";
    d.bglPath = std::string("C:/a\0b", 7);
    d.manufacturer = std::string(400, 'm') + "<";
    for (const bool handmade : {false, true})
        for (const int mode : {0, 1}) {
            apfHandmade = handmade;
            MAX_LIVE.value = handmade ? 3 : -1;
            const std::string t = text(d, mode);
            // Cuts off the declaration and the meta block, which documentSave() does not produce.
            const std::size_t start = t.find("<parameters>");
            ASSERT_NE(start, std::string::npos);
            EXPECT_EQ(t.substr(start), documentSave(d, mode)) << "mode " << mode << " handmade " << handmade;
        }
    apfHandmade = false;
    MAX_LIVE.value = 0;
}

TEST(QualityFactorTest, Table) {
    // Only the first stand receives the options; any further ones are empty and just raise the
    // number of stands.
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
    // Sets half hours 0 to 9 on a single day, the coverage behind the 64 in the table.
    for (int k = 0; k < 10; ++k)
        real.halfHours.set(static_cast<std::size_t>(k));
    ParkPosOption aside = real;
    aside.serial = 0;
    // No options at all means no factor, -1, while an option with serial 0 gives a factor of 0. A
    // second, empty stand halves 64 to 32, so empty stands count. The same option twice still
    // gives 64: overlapping times are not added up.
    EXPECT_EQ(gf_qualityFactor(stands(2, {})), (QualityFactors{-1, -1}));
    EXPECT_EQ(gf_qualityFactor(stands(1, {aside})), (QualityFactors{0, 0}));
    EXPECT_EQ(gf_qualityFactor(stands(1, {real})), (QualityFactors{64, 0}));
    EXPECT_EQ(gf_qualityFactor(stands(2, {real})), (QualityFactors{32, 0}));
    EXPECT_EQ(gf_qualityFactor(stands(1, {real, real})), (QualityFactors{64, 0}));
    std::vector<ParkPosOption> many;
    // 250 soft options, each over all 48 half hours, with i % 7 + 1 running through all seven
    // days. They must end at exactly 100 for soft and leave real at 0.
    for (int i = 0; i < 250; ++i) {
        ParkPosOption o = real;
        o.day = static_cast<std::uint32_t>(i % 7 + 1);
        o.halfHours.set();
        o.real = 0;
        many.push_back(o);
    }
    // The helper takes an initializer list, which cannot be made from a vector filled at run time,
    // so the options are assigned afterwards.
    auto full = stands(1, {});
    full[0].options = many;
    EXPECT_EQ(gf_qualityFactor(full), (QualityFactors{0, 100}));
}

}  // namespace
