/*
 * Sends registrations, airline codes and type designators through their encoders and back through
 * the matching decoders, which must return the original text. Stored lengths carry meaning: a
 * registration keeps its length, an airline takes six characters, and the length of a stored type
 * decides how many characters come back. Input that does not fit the coding throws, with the kind
 * of exception depending on the function. An airline of three characters is the exception: it is
 * taken as uncoded, returned as it is and logged.
 */
#include "models/code_decoder.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "support/logged_folder_test.h"

namespace {

using namespace zeb;
using CodeDecoderTest = dvtn_test::LoggedFolderTest;

TEST(CodeDecoder, EncodersAndDecodersAreInverse) {
    for (const std::string reg : {"PH-BXA", "GABCD", "N850FD", "D-EABC", "9V-SMA", "A", "ABCDEFGHIJKLMNOP"}) {
        const auto stored = gf_encodeRegcode(reg);
        EXPECT_EQ(stored.size(), reg.size());
        EXPECT_NE(stored, reg) << "a registration is stored in the clear: " << reg;
        EXPECT_EQ(gf_decodeRegcode(stored), reg);
    }
    // Characters outside A-Z, 0-9 are kept as they are.
    EXPECT_EQ(gf_encodeRegcode("ph-bxa"), "ph-bxa");
    EXPECT_EQ(gf_encodeRegcode("PH-BXA")[2], '-');
    for (const std::string airline : {"KLM", "DLH", "AAA", "PVT", "A1B"}) {
        const auto stored = gf_encodeAirline(airline);
        // Each of the three characters takes two stored ones, which is why the comparisons below
        // cut out pairs.
        EXPECT_EQ(stored.size(), 6u);
        EXPECT_EQ(gf_decodeAirline(stored), airline);
    }
    for (const std::string type : {"B738", "A20N", "R44", "B06", "F16", "A1", "Z9"}) {
        const auto stored = gf_encodeModel(type);
        EXPECT_NE(stored, type);
        EXPECT_EQ(gf_decodeModel(stored), type);
    }
    // Equal letters in different places, and in different codes, are stored differently.
    EXPECT_NE(gf_encodeAirline("AAA").substr(0, 2), gf_encodeAirline("AAA").substr(2, 2));
    EXPECT_NE(gf_encodeAirline("KLM").substr(0, 2), gf_encodeAirline("KAB").substr(0, 2));
    // Empty text passes through all six functions without an exception, although it is too short
    // for an airline or a type.
    for (const auto& empty : {gf_decodeRegcode(""), gf_decodeAirline(""), gf_decodeModel(""), gf_encodeRegcode(""),
                              gf_encodeAirline(""), gf_encodeModel("")}) {
        EXPECT_EQ(empty, "");
    }
}

TEST(CodeDecoder, TypeLengthsFollowTheContract) {
    EXPECT_EQ(gf_decodeModel("XYZ").size(), 3u);
    EXPECT_EQ(gf_decodeModel("WXYZ").size(), 4u);
    // Any other stored length of 2 or more gives a two-character designator.
    for (const std::string stored : {"AB", "ABCDE", "ABCDEFGH"})
        EXPECT_EQ(gf_decodeModel(stored).size(), 2u) << stored;
    // A two-character type must not be stored in three or four characters, as those lengths decode
    // to three or four; five falls under the rule for other lengths.
    EXPECT_EQ(gf_encodeModel("A1").size(), 5u);
    EXPECT_THROW(gf_decodeModel("A"), std::out_of_range);
}

TEST(CodeDecoder, RejectsWhatTheCodingCannotCarry) {
    EXPECT_THROW(gf_decodeRegcode(std::string(maxCodedRegcodeLength + 1, 'A')), std::out_of_range);
    EXPECT_THROW(gf_encodeRegcode(std::string(maxCodedRegcodeLength + 1, 'A')), std::out_of_range);
    // These lengths are neither 0, 3 nor 6, the ones with a meaning for an airline.
    for (const std::string bad : {"A", "AB", "ABCD", "ABCDEFG"}) {
        try {
            gf_decodeAirline(bad);
            // Reached only if nothing was thrown; it records the failure and lets the other
            // lengths run.
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "decrypt airl \"" + bad + "\" error");
        }
    }
    // Six characters, but not of the coding's alphabet.
    EXPECT_THROW(gf_decodeAirline("ab-def"), std::runtime_error);
    EXPECT_THROW(gf_encodeAirline("KLMX"), std::invalid_argument);
    EXPECT_THROW(gf_encodeAirline("K-M"), std::invalid_argument);
    // A type has two to four characters, so one and five are both refused.
    EXPECT_THROW(gf_encodeModel("B"), std::invalid_argument);
    EXPECT_THROW(gf_encodeModel("B7378"), std::invalid_argument);
}

TEST_F(CodeDecoderTest, UncodedAirlineIsUsedAsItIsAndLogged) {
    EXPECT_EQ(gf_decodeAirline("KLM"), "KLM");
    EXPECT_EQ(gf_decodeAirline("KLM"), "KLM");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "===> Unencrypted airline KLM in decrypt airl?");
}

}  // namespace
