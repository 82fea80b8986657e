/*
 * Converts text between UTF-8 and UTF-16 in both directions and checks that malformed input throws
 * instead of being replaced. The exception's kind tells the direction: 0 for bad UTF-8, 1 for bad
 * UTF-16.
 */
#include "platform/os/utf_convert.h"

#include <vector>

#include <gtest/gtest.h>

using win32::Utf8ConversionException;

TEST(UtfConvertTest, RoundTripsEveryPlane) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";  // a é € 😀 U+10FFFF
    const std::u16string wide = zeb::gf_utf8ToWide(text);
    // Code points above U+FFFF take two units: U+1F600 less 0x10000 is 0xF600, whose upper ten
    // bits 0x3D give 0xD83D and lower ten 0x200 give 0xDE00.
    EXPECT_EQ(wide, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF}));
    EXPECT_EQ(zeb::gf_wideToUtf8(wide), text);
    EXPECT_EQ(zeb::gf_utf8ToWide(""), u"");
    EXPECT_EQ(zeb::gf_wideToUtf8(u""), "");
    // The explicit length keeps the embedded NUL, which must not end the conversion.
    EXPECT_EQ(zeb::gf_utf8ToWide(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(UtfConvertTest, RejectsInvalidUtf8) {
    // Overlong means more bytes than needed: C0 AF would decode to 0x2F, the plain slash.
    const std::vector<std::string> invalid = {
        "\xC3\x28",          // second byte no continuation
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong three-byte
        "\xF0\x80\x80\xAF",  // overlong four-byte
        "\xED\xA0\x80",      // surrogate U+D800
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // lead byte out of range
        "\xE2\x82",          // truncated
        "ab\x80",            // stray continuation byte
    };
    for (const auto& text : invalid) {
        try {
            zeb::gf_utf8ToWide(text);
            // Unlike FAIL, this does not leave the test, so the remaining inputs still run.
            ADD_FAILURE() << "accepted " << testing::PrintToString(text);
        } catch (const Utf8ConversionException& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
            EXPECT_EQ(e.kind(), 0);
            EXPECT_EQ(e.errorCode(), win32::errorNoUnicodeTranslation);
        }
    }
}

TEST(UtfConvertTest, RejectsUnpairedSurrogates) {
    // A high surrogate at the end, a low one first, a high one before a letter, and a pair in
    // reverse order.
    const std::vector<std::u16string> invalid = {{0xD800}, {0xDC00, u'a'}, {u'a', 0xD83D, u'b'}, {0xDE00, 0xD83D}};
    for (const auto& text : invalid) {
        try {
            zeb::gf_wideToUtf8(text);
            ADD_FAILURE() << "accepted an unpaired surrogate";
        } catch (const Utf8ConversionException& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-16 sequence found in input string.");
            EXPECT_EQ(e.kind(), 1);
            // A copy must keep the kind and the error code as well as the text.
            const Utf8ConversionException copy = e;
            EXPECT_EQ(copy.kind(), 1);
            EXPECT_EQ(copy.errorCode(), win32::errorNoUnicodeTranslation);
        }
    }
}
