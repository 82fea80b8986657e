/*
 * Turns a coded XML database into the global lookup tables and checks those tables, the lookups on
 * them and the errors a bad file gives. Fixture builds a complete document in memory, a test may
 * drop or change parts of it, and write() saves it as input/temp2.xml for gf_readDbaseFile. The
 * reader fills globals such as validModels, halfWingspans and dbaseRegcodes, which outlive the
 * call, so a test that looks at them must read its own file first. Entries the reader merely skips
 * are checked through exact log lines, while fatal ones are checked through the type and text of
 * the exception.
 */
#include "models/model_database.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "base/errors.h"
#include "base/util/geodesy.h"
#include "models/code_decoder.h"
#include "support/logged_folder_test.h"

namespace fs = std::filesystem;
using namespace zeb;

namespace {

// Encodes the types one by one and joins them with a bare comma. No comma goes before the first,
// because out is still empty then.
std::string codedTypes(std::initializer_list<const char*> types) {
    std::string out;
    for (const char* t : types)
        out += (out.empty() ? "" : ",") + gf_encodeModel(t);
    return out;
}

// Joins with a comma and a blank, unlike codedTypes. The airline set is later expected to hold
// bare codes, so this also proves that the blanks are dropped.
std::string codedAirlines(std::initializer_list<const char*> codes) {
    std::string out;
    for (const char* c : codes)
        out += (out.empty() ? "" : ", ") + gf_encodeAirline(c);
    return out;
}

// A small database in the server's coded form, with every section; a test drops or changes
// sections through the document before it is written.
struct Fixture {
    // Open to the tests, which edit it between construction and write(). A pugi::xml_document
    // cannot be copied, so a Fixture cannot be either, and each variant needs a new one.
    pugi::xml_document doc;

    Fixture() {
        // Adds a section with one element and one attribute, the shape most sections share.
        // pugixml copies the text, so a value built from a temporary string may go away after the
        // call.
        auto list = [this](const char* section, const char* element, const char* attribute, const std::string& value) {
            doc.append_child(section).append_child(element).append_attribute(attribute) = value.c_str();
        };
        // Two "aircraft" elements: the reader takes the items of all of them.
        auto aircrafts = doc.append_child("aircrafts");
        aircrafts.append_child("aircraft").append_attribute("types") =
            codedTypes({"B738", "A320", "B744", "B77W"}).c_str();
        aircrafts.append_child("aircraft").append_attribute("types") =
            codedTypes({"C172", "C25A", "EC35", "F16", "A1"}).c_str();
        // The lists overlap on purpose: B744 is in high performance and heavy, A320 in heavy and
        // large. Only the order in which gf_modelCategory asks the lists decides, and the expected
        // results are heavy for B744 and large for A320.
        list("high_performance", "hpf", "types", codedTypes({"F16", "B744"}));
        list("heavy", "hvy", "types", codedTypes({"B744", "B77W", "A320"}));
        list("large", "lar", "types", codedTypes({"B738", "A320"}));
        list("buzjet", "bzj", "types", codedTypes({"C25A"}));
        list("rotorcraft", "rot", "types", codedTypes({"EC35"}));
        list("cargo_types", "cargo_type", "types", codedTypes({"B744"}));
        auto similar = doc.append_child("similar_types");
        // Written in descending order, while the table is expected to hold B744 before B77W, so
        // the reader has to sort inside a group.
        similar.append_child("similar").append_attribute("types") = codedTypes({"B77W", "B744"}).c_str();
        // An empty group is kept as an empty entry, so similarGroups has two elements, not one.
        similar.append_child("similar").append_attribute("types") = "";
        // The plain BAW still ends up in the airline set, but costs a log line about an
        // unencrypted airline.
        list("ICAO_airlines", "ICAO", "codes", codedAirlines({"KLM", "DLH", "PVT"}) + ",BAW");  // BAW not coded
        list("cargo_operators", "ICAO", "codes", codedAirlines({"FDX"}));
        auto pubs = doc.append_child("publishers");
        pubs.append_child("pub").append_attribute("names") = "Zeta Scenery, zeta";
        pubs.append_child("pub").append_attribute("names") = "MyPub,My Pub";
        pubs.append_child("pub").append_attribute("names") = "Zeta Scenery, zeta";  // repeated text
        auto spans = doc.append_child("wingspans");
        auto span = [&spans](const std::string& type, const char* metres) {
            auto e = spans.append_child("wingspan");
            e.append_attribute("type") = type.c_str();
            e.append_attribute("meters") = metres;
        };
        span(gf_encodeModel("B738"), "35.8");
        // 37.04 m is 0.02 nautical miles of 1852 m, so the half span is 0.01. The 74.08 m below is
        // twice that and gives a maximum of 0.02.
        span(gf_encodeModel("A320"), "37.04");
        span(gf_encodeModel("B738"), "74.08");  // a second span of B738: ignored, but counts for the maximum
        span(gf_encodeModel("C172"), "11");
        span(gf_encodeModel("ZZZZ"), "20");  // no valid model
        auto fixes = doc.append_child("fixes");
        auto fix = [&fixes](const char* wro, const char* cor) {
            auto e = fixes.append_child("fx");
            e.append_attribute("wro") = wro;
            e.append_attribute("cor") = cor;
        };
        // The same wrong text comes twice with different corrections: B738, the first, stays and
        // the second is logged. The two after it fail because the correction is empty or no valid
        // model.
        fix("B737-800", "B738");
        fix("B737-800", "A320");
        fix("X1", "");
        fix("X2", "NOPE");
        list("parvolans20", "parvolan20", "arpts", "EHAM, EDDM");
        auto third20 = doc.append_child("thirdparties20").append_child("thirdpartie20");
        third20.append_attribute("pub") = "Northwind";
        third20.append_attribute("arpts") = "EHAM180,EDDF250";
        auto third24 = doc.append_child("thirdparties24");
        for (const char* pub : {"Northwind", "Zeta"}) {
            auto e = third24.append_child("thirdpartie24");
            e.append_attribute("pub") = pub;
            e.append_attribute("arpts") = "LOWW12";
        }
        auto dbase = doc.append_child("dbase");
        // Encodes the registration and the type itself but takes airl and opr as they are, so that
        // a caller can also store a plain airline.
        auto reg = [&dbase](const char* r, const std::string& airl, const char* type, const std::string& opr,
                            const char* cargo) {
            auto e = dbase.append_child("db");
            e.append_attribute("reg") = gf_encodeRegcode(r).c_str();
            e.append_attribute("airl") = airl.c_str();
            e.append_attribute("type") = gf_encodeModel(type).c_str();
            e.append_attribute("opr") = opr.c_str();
            // A null pointer leaves the attribute out altogether, which must read as no cargo, as
            // PH-BXA shows. "Yes" on G-ABCD reads as cargo.
            if (cargo)
                e.append_attribute("cargo") = cargo;
        };
        reg("PH-BXA", gf_encodeAirline("KLM"), "B738", "", nullptr);
        reg("G-ABCD", gf_encodeAirline("BAW"), "A320", gf_encodeAirline("EZY"), "Yes");
        reg("PH-BXA", gf_encodeAirline("DLH"), "A320", "", nullptr);  // repeated: the first stays
        reg("N5SP", gf_encodeAirline("PVT"), "C172", "", "0");
        reg("D-EABC", "PVT", "C172", "", nullptr);  // airline not coded: used as it is, logged
    }

    void remove(const char* section) { doc.remove_child(section); }
    // Saves under the same relative name each time, so a later write replaces a file that a failed
    // read left behind. The relative form matters too, as error texts are expected to quote
    // "input/temp2.xml".
    fs::path write() const {
        fs::create_directories("input");
        const fs::path file = fs::path("input") / "temp2.xml";
        doc.save_file(file.c_str());
        return file;
    }
};

using ModelDatabaseTest = dvtn_test::LoggedFolderTest;

// Compares whole lines, so an expected text must be complete, down to the arrow in front.
bool lf_logged(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ModelDatabaseTest, ReadsEverySectionAndDeletesTheFile) {
    const auto file = Fixture().write();
    gf_readDbaseFile(file);
    // Success removes the input file. The failure test further down expects the opposite.
    EXPECT_FALSE(fs::exists(file));

    // Both "aircraft" elements contribute, and ZZZZ, named only in the wingspans, does not become
    // valid.
    EXPECT_EQ(validModels,
              (std::set<std::string>{"A1", "A320", "B738", "B744", "B77W", "C172", "C25A", "EC35", "F16"}));
    EXPECT_TRUE(gf_isValidModel("B738"));
    EXPECT_FALSE(gf_isValidModel(""));
    EXPECT_FALSE(gf_isValidModel("B739"));
    // Large before heavy, heavy before high performance.
    EXPECT_EQ(gf_modelCategory("A320"), catLarge);
    EXPECT_EQ(gf_modelCategory("B744"), catHeavy);
    EXPECT_EQ(gf_modelCategory("C25A"), catBuzjets);
    EXPECT_EQ(gf_modelCategory("EC35"), catRotorcraft);
    EXPECT_EQ(gf_modelCategory("F16"), catHighPerf);
    EXPECT_EQ(gf_modelCategory("C172"), catLight);
    // Light is the fallback: C172 is in none of the category lists, and XXXX is not even a valid
    // model, yet both get it.
    EXPECT_EQ(gf_modelCategory("XXXX"), catLight);

    ASSERT_EQ(similarGroups.size(), 2u);
    EXPECT_EQ(similarGroups[0], (std::vector<std::string>{"B744", "B77W"}));
    EXPECT_TRUE(similarGroups[1].empty());

    EXPECT_EQ(icaoAirlines, (std::set<std::string>{"BAW", "DLH", "KLM", "PVT"}));
    EXPECT_TRUE(gf_isIcaoAirline("KLM"));
    EXPECT_FALSE(gf_isIcaoAirline("FDX"));  // a cargo operator only
    EXPECT_FALSE(gf_isIcaoAirline(""));

    // Sorted by their text, repeated texts dropped, names trimmed.
    ASSERT_EQ(publisherGroups.size(), 2u);
    // Only the groups are sorted, not the names within one. Sorted names would put "My Pub" before
    // "MyPub", since a blank comes before P. The first name has to stay in front.
    EXPECT_EQ(publisherGroups[0], (std::vector<std::string>{"MyPub", "My Pub"}));
    EXPECT_EQ(publisherGroups[1], (std::vector<std::string>{"Zeta Scenery", "zeta"}));

    // Half spans in nautical miles; the first element of a type wins, the maximum sees all.
    EXPECT_DOUBLE_EQ(halfWingspans.at("B738"), 35.8 * 0.5 / metresPerNm);
    EXPECT_DOUBLE_EQ(maxHalfWingspan, 74.08 * 0.5 / metresPerNm);
    EXPECT_EQ(halfWingspans.count("ZZZZ"), 0u);
    // The mean of two half spans: (35.8 + 37.04) / 2 types / 2 for the half gives the factor 0.25,
    // about 18.21 m before the conversion. The ignored second span of B738 must not enter here.
    EXPECT_DOUBLE_EQ(categoryHalfWingspans[catLarge], (35.8 + 37.04) * 0.25 / metresPerNm);
    EXPECT_DOUBLE_EQ(categoryHalfWingspans[catLight], 11 * 0.5 / metresPerNm);
    EXPECT_EQ(categoryHalfWingspans[catHeavy], 0.0);  // no span of a heavy type
    // A type without a span of its own gets the mean of its category, and an unknown type counts
    // as light, so this is the value of C172.
    EXPECT_DOUBLE_EQ(gf_halfWingspan("UNKN"), categoryHalfWingspans[catLight]);
    EXPECT_DOUBLE_EQ(gf_halfWingspan("A320"), 37.04 * 0.5 / metresPerNm);

    EXPECT_EQ(modelFixes, (std::unordered_map<std::string, std::string>{{"B737-800", "B738"}}));
    EXPECT_EQ(parvolanAirports, (std::set<std::string>{"EDDM", "EHAM"}));
    ASSERT_EQ(thirdParties20.size(), 1u);
    EXPECT_EQ(thirdParties20[0].publisher, "Northwind");
    // The entries keep their order and the digits after the airport code, whereas the parvolan
    // airports above are a plain set of codes.
    EXPECT_EQ(thirdParties20[0].airports, (std::vector<std::string>{"EHAM180", "EDDF250"}));
    ASSERT_EQ(thirdParties24.size(), 2u);
    EXPECT_EQ(thirdParties24[1].publisher, "Zeta");

    // Five elements give four entries, because PH-BXA occurs twice.
    ASSERT_EQ(dbaseRegcodes.size(), 4u);
    EXPECT_EQ(dbaseRegcodes.at("PH-BXA"), (RegcodeData{"KLM", "B738", "", false}));
    EXPECT_EQ(dbaseRegcodes.at("G-ABCD"), (RegcodeData{"BAW", "A320", "EZY", true}));
    EXPECT_EQ(dbaseRegcodes.at("D-EABC"), (RegcodeData{"PVT", "C172", "", false}));

    const auto lines = logLines();
    // The BAW line stems from the airline list and the PVT line from D-EABC. Both values were used
    // all the same.
    for (const char* expected : {
             "===> wingspan model ZZZZ is no valid model, skipped",
             "===> wrong part of fix: \"B737-800\", already exists, skipped",
             "===> wrong fix X1->, the latter is not a valid model",
             "===> wrong fix X2->NOPE, the latter is not a valid model",
             "===> regcode PH-BXA already exists",
             "===> Unencrypted airline BAW in decrypt airl?",
             "===> Unencrypted airline PVT in decrypt airl?",
         }) {
        EXPECT_TRUE(lf_logged(lines, expected)) << expected;
    }
}

TEST_F(ModelDatabaseTest, OptionalSectionsMayBeMissing) {
    Fixture f;
    for (const char* s :
         {"similar_types", "publishers", "wingspans", "fixes", "thirdparties20", "thirdparties24", "dbase"}) {
        f.remove(s);
    }
    gf_readDbaseFile(f.write());
    EXPECT_TRUE(similarGroups.empty());
    EXPECT_TRUE(publisherGroups.empty());
    EXPECT_TRUE(halfWingspans.empty());
    EXPECT_EQ(maxHalfWingspan, 0.0);
    // B738 is valid and large, but with no spans at all the mean of its category is 0 as well, so
    // the fallback ends at 0 without an exception.
    EXPECT_EQ(gf_halfWingspan("B738"), 0.0);
    EXPECT_TRUE(modelFixes.empty());
    EXPECT_TRUE(thirdParties20.empty());
    EXPECT_TRUE(dbaseRegcodes.empty());
    EXPECT_FALSE(validModels.empty());
}

// The ten sections here and the seven optional ones of the test above make up all sections of
// Fixture. The text names section, element and attribute and is compared in full, including the
// blank at its end.
TEST_F(ModelDatabaseTest, RequiredSectionMissingOrEmptyIsTheUsersError) {
    const struct {
        const char* section;
        const char* text;
    } cases[] = {
        {"aircrafts", "61: In an xml file section aircrafts aircraft types is empty "},
        {"high_performance", "61: In an xml file section high_performance hpf types is empty "},
        {"heavy", "61: In an xml file section heavy hvy types is empty "},
        {"large", "61: In an xml file section large lar types is empty "},
        {"buzjet", "61: In an xml file section buzjet bzj types is empty "},
        {"rotorcraft", "61: In an xml file section rotorcraft rot types is empty "},
        {"cargo_types", "61: In an xml file section cargo_types cargo_type types is empty "},
        {"ICAO_airlines", "61: In an xml file section ICAO_airlines ICAO codes is empty "},
        {"cargo_operators", "61: In an xml file section cargo_operators ICAO codes is empty "},
        {"parvolans20", "61: In an xml file section parvolans20 parvolan20 arpts is empty "},
    };
    for (const auto& c : cases) {
        // A new document for each case, since remove() changes it for good and a second missing
        // section could be reported first.
        Fixture f;
        f.remove(c.section);
        try {
            gf_readDbaseFile(f.write());
            // Reached only when the read did not throw. An exception of another type leaves the
            // loop and fails the test by itself.
            ADD_FAILURE() << c.section;
        } catch (const UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
    // A section whose elements hold no item at all counts as empty, too.
    Fixture f;
    f.doc.child("cargo_types").child("cargo_type").attribute("types") = "";
    EXPECT_THROW(gf_readDbaseFile(f.write()), UserErrorException);
}

// The kind of exception depends on where the bad text stands: wrapped within the wingspans, the
// decoder's own elsewhere, and a user error when the XML does not parse.
TEST_F(ModelDatabaseTest, BadCodesAndBadFilesFailTheRead) {
    {
        // A one-character type cannot be decoded: inside the wingspans it becomes a system error.
        Fixture f;
        f.doc.child("wingspans").append_child("wingspan").append_attribute("type") = "Q";
        const auto file = f.write();
        try {
            gf_readDbaseFile(file);
            ADD_FAILURE();
        } catch (const SysErrorException& e) {
            const std::string text = e.what();
            // rfind with position 0 is a prefix test. Only the start and the end of the text are
            // fixed; the part between them comes from the inner exception.
            EXPECT_EQ(text.rfind("sys error 288: exception ", 0), 0u) << text;
            EXPECT_NE(text.find("in reading wingspans from \"input/temp2.xml\""), std::string::npos) << text;
        }
        EXPECT_TRUE(fs::exists(file));  // a failed read leaves the file for the next one to overwrite
    }
    {
        // Elsewhere the decoder's own error passes unchanged.
        Fixture f;
        f.doc.child("ICAO_airlines").child("ICAO").attribute("codes") = "ABCD";
        try {
            gf_readDbaseFile(f.write());
            // This handler stands before the one for std::runtime_error because the first that
            // fits is taken, and a wrapped error must not pass as the decoder's own.
            ADD_FAILURE();
        } catch (const SysErrorException&) {
            ADD_FAILURE() << "wrapped";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "decrypt airl \"ABCD\" error");
        }
        Fixture g;
        g.doc.child("aircrafts").child("aircraft").attribute("types") = "B";
        EXPECT_THROW(gf_readDbaseFile(g.write()), std::out_of_range);
    }
    {
        fs::create_directories("input");
        // The closing tag of "aircraft" is missing, so parsing itself fails. The temporary stream
        // closes at the end of the statement, which puts the text on disk before the read.
        std::ofstream("input/temp2.xml") << "<aircrafts><aircraft types=\"x\"></aircrafts>";
        try {
            gf_readDbaseFile("input/temp2.xml");
            ADD_FAILURE();
        } catch (const UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("60: \"input/temp2.xml\" not read because of ", 0), 0u) << e.what();
        }
    }
}

TEST_F(ModelDatabaseTest, ASpanThatIsNoLengthFailsTheRead) {
    // All of these are numbers to a floating-point parser: 1e999 is beyond the largest double,
    // about 1.8e308, and becomes infinity, and -0.5 is finite but negative. The error must quote
    // the text as written, not the parsed value.
    for (const char* metres : {"nan", "inf", "-infinity", "1e999", "-0.5"}) {
        Fixture f;
        auto e = f.doc.child("wingspans").append_child("wingspan");
        e.append_attribute("type") = gf_encodeModel("B744").c_str();
        e.append_attribute("meters") = metres;
        try {
            gf_readDbaseFile(f.write());
            ADD_FAILURE() << metres;
        } catch (const SysErrorException& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("sys error 288: exception ", 0), 0u) << text;
            EXPECT_NE(text.find(metres), std::string::npos) << text;
        }
    }
    // A missing or unreadable span stays 0, as before.
    Fixture f;
    auto e = f.doc.child("wingspans").append_child("wingspan");
    e.append_attribute("type") = gf_encodeModel("B744").c_str();
    e.append_attribute("meters") = "wide";
    gf_readDbaseFile(f.write());
    EXPECT_EQ(gf_halfWingspan("B744"), 0.0);
}

// Without clearing first, the registrations and the maximum span of the first file would still be
// there after the second, which lacks both sections.
TEST_F(ModelDatabaseTest, ASecondReadStartsFromEmptyTables) {
    gf_readDbaseFile(Fixture().write());
    Fixture smaller;
    smaller.remove("dbase");
    smaller.remove("wingspans");
    gf_readDbaseFile(smaller.write());
    EXPECT_TRUE(dbaseRegcodes.empty());
    EXPECT_EQ(maxHalfWingspan, 0.0);
    EXPECT_EQ(publisherGroups.size(), 2u);
}

TEST_F(ModelDatabaseTest, RegistrationLookups) {
    // The spellings are tried in this order: hyphen after the second character, after the first,
    // then the text as given. The texts below give just themselves, and even an empty one yields
    // one spelling, not none.
    EXPECT_EQ(gf_regcodeSpellings("GABCD"), (std::vector<std::string>{"GA-BCD", "G-ABCD", "GABCD"}));
    for (const char* alone : {"N123AB", "D-ABCD", "ABCD", ""}) {
        EXPECT_EQ(gf_regcodeSpellings(alone), std::vector<std::string>{alone});
    }
    gf_readDbaseFile(Fixture().write());
    // Found under G-ABCD although written without the hyphen.
    EXPECT_EQ(gf_findRegcodeData("GABCD"), (RegcodeData{"BAW", "A320", "EZY", true}));
    EXPECT_EQ(gf_operatorOfRegcode("GABCD"), "EZY");
    EXPECT_EQ(gf_airlineOfRegcode("PH-BXA"), "KLM");
    EXPECT_EQ(gf_modelOfRegcode("PH-BXA"), "B738");
    EXPECT_EQ(gf_modelOfRegcode("PH-XXX"), "");
    // An empty code finds nothing, although gf_regcodeSpellings returns one empty spelling for it.
    EXPECT_FALSE(gf_findRegcodeData("").has_value());

    // Filled beforehand so that a miss can be told from a reset: after the failed lookup the
    // airline must still be X.
    std::optional<RegcodeData> out = RegcodeData{"X", "Y", "Z", false};
    EXPECT_FALSE(gf_lookupRegcode(out, "GABCD"));  // one spelling, exactly
    EXPECT_EQ(out->airline, "X");                  // left as it was
    EXPECT_TRUE(gf_lookupRegcode(out, "N5SP"));
    EXPECT_EQ(out->type, "C172");

    // Only short registrations of private owners count.
    EXPECT_EQ(gf_pvtRegcodeInTitle("Cessna 172 N5SP private"), "N5SP");
    // D-EABC is private like N5SP but has six characters instead of four, so it is too long.
    // PH-BXA below belongs to KLM and drops out for that reason.
    EXPECT_EQ(gf_pvtRegcodeInTitle("Cessna 172 D-EABC"), "");
    EXPECT_EQ(gf_pvtRegcodeInTitle("KLM PH-BXA"), "");
}

TEST(ModelDatabaseAttr, AttrAsDouble) {
    pugi::xml_document doc;
    doc.load_string("<w a=\" 12.5x\" b=\"abc\" c=\"\"/>");
    const auto w = doc.child("w");
    // The leading blank is skipped and parsing stops at the x, so the number in front of it
    // counts. Text without a number, an empty or missing attribute and a null node all give 0 and
    // do not throw.
    EXPECT_EQ(gf_attrAsDouble(w, "a"), 12.5);
    EXPECT_EQ(gf_attrAsDouble(w, "b"), 0.0);
    EXPECT_EQ(gf_attrAsDouble(w, "c"), 0.0);
    EXPECT_EQ(gf_attrAsDouble(w, "missing"), 0.0);
    EXPECT_EQ(gf_attrAsDouble(pugi::xml_node(), "a"), 0.0);
}

}  // namespace
