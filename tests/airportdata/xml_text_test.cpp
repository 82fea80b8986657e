/*
 * Holds three number readings to the standard function each stands for: lf_textToDouble to strtod,
 * lf_stod to stod and lf_stof to stof. lf_outcome turns a value or an exception into one string,
 * so results and failures are compared in the same way, and lf_expectAsGeneral runs the three
 * pairs on one text. The texts are a list of edge cases and 20000 random numbers. A last test
 * covers name comparison and flags.
 */
#include "airportdata/xml_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace zeb;

namespace {

// The value, or the exception's kind, that a reading gives.
template <typename Read>
std::string lf_outcome(Read read, const std::string& text) {
    // The exception's text is part of the result, so a reading must fail with the same message as
    // the standard function and not just with the same type.
    try {
        const double value = read(text.c_str());
        // NaN gets a fixed word, so its sign is not compared. For other values the shortest exact
        // form differs whenever the bits differ.
        return std::isnan(value) ? "nan" : fmt::format("{}", value);  // shortest exact form, sign of 0 kept
    } catch (const std::invalid_argument& e) {
        return std::string("invalid ") + e.what();
    } catch (const std::out_of_range& e) {
        return std::string("range ") + e.what();
    }
}

// Each reading gives what the general one it stands for gives, to the last bit.
void lf_expectAsGeneral(const std::string& text) {
    // strtod does not throw: for "-" or an empty text it returns 0, where stod and stof throw
    // invalid_argument.
    const auto strtodRead = [](const char* t) { return std::strtod(t, nullptr); };
    const auto stodRead = [](const char* t) { return std::stod(t); };
    // Widening a float to double is exact, so the comparison still sees each bit of the float.
    const auto stofRead = [](const char* t) { return static_cast<double>(std::stof(t)); };
    EXPECT_EQ(lf_outcome(lf_textToDouble, text), lf_outcome(strtodRead, text)) << '"' << text << '"';
    EXPECT_EQ(lf_outcome(lf_stod, text), lf_outcome(stodRead, text)) << '"' << text << '"';
    EXPECT_EQ(lf_outcome([](const char* t) { return static_cast<double>(lf_stof(t)); }, text),
              lf_outcome(stofRead, text))
        << '"' << text << '"';
}

// Several texts sit at the limits of the types. 9007199254740993 is 2^53 + 1 and 16777217 is 2^24
// + 1, the first whole numbers that double and float cannot hold. 1e39 is too large for float
// only, so just the stof pair reports a range error.
TEST(XmlTextTest, NumbersReadAsTheGeneralReadings) {
    for (const char* text : {"0",
                             "-0",
                             "364",
                             "-11.5",
                             "50.123456",
                             "8.512345",
                             "0.1",
                             "0.0000001",
                             "007",
                             "1.",
                             ".5",
                             "-",
                             "",
                             " 12",
                             "+3",
                             "12abc",
                             "1e5",
                             "1E-3",
                             "0x1A",
                             "inf",
                             "-nan",
                             "1e99",
                             "1e39",
                             "1e-400",
                             "9007199254740992",
                             "9007199254740993",
                             "16777216",
                             "16777217",
                             "123456789012345678901",
                             "0.1234567890123456789012345",
                             "3.14159265358979323846",
                             "179.99999999999999",
                             "-89.9999995",
                             "1234567.8901234567890123"})
        lf_expectAsGeneral(text);
    // Park files and tables write up to six decimals; also longer and shorter digit strings.
    std::mt19937_64 random(15);
    for (int i = 0; i < 20000; ++i) {
        // Whole parts run from -200 to 199 and decimals from 0 to 18 digits, well past the six
        // found in files.
        const int whole = static_cast<int>(random() % 400) - 200;
        const int decimals = static_cast<int>(random() % 19);
        std::string text = fmt::format("{}", whole);
        if (decimals > 0) {
            text += '.';
            for (int k = 0; k < decimals; ++k)
                text += static_cast<char>('0' + random() % 10);
        }
        // Every third text is replaced by a whole number. The random shift of 0 to 63 bits varies
        // its length from one digit up to twenty.
        if (i % 3 == 0)
            text = fmt::format("{}", static_cast<std::uint64_t>(random() >> (random() % 64)));
        lf_expectAsGeneral(text);
    }
}

TEST(XmlTextTest, NamesAndFlags) {
    // The whole name must match, including case: neither a shorter nor a longer text will do.
    EXPECT_TRUE(lf_is("opt", "opt"));
    for (const char* other : {"op", "opts", "Opt", ""})
        EXPECT_FALSE(lf_is(other, "opt")) << other;
    // The beginning of the text decides, as "tx" counts as true. A leading space is not skipped,
    // so " true" is false.
    for (const char* yes : {"1", "true", "True", "yes", "Y", "tx"})
        EXPECT_TRUE(lf_textToBool(yes)) << yes;
    for (const char* no : {"", "0", "false", "no", " true"})
        EXPECT_FALSE(lf_textToBool(no)) << no;
}

}  // namespace
