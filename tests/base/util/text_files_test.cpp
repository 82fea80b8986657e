/*
 * Checks reading text files as plain bytes, as UTF-8 with a mark and as UTF-16, and writing them
 * with CRLF line ends. gf_detectBom probes the first bytes and its result is passed to
 * gf_readTextLines, a pair that lf_read wraps for the tests. A failed probe is passed on the same
 * way, and the reader then returns false without logging it again. Log contents are read back
 * after gf_closeLog.
 */
#include "base/util/text_files.h"

#include <list>

#include "base/log.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;
using dvtn_test::TestFolder;
using zeb::TextEncoding;

namespace {
// UTF-16 bytes of an ASCII text, little- or big-endian, with a mark when asked.
std::string lf_utf16(const std::string& text, bool littleEndian, bool mark = true) {
    std::string bytes = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : text) {
        // An ASCII character becomes its own byte and a zero byte, so "A" is 41 00 in
        // little-endian order and 00 41 in big-endian order.
        if (littleEndian) {
            bytes += c;
            bytes += '\0';
        } else {
            bytes += '\0';
            bytes += c;
        }
    }
    return bytes;
}

std::vector<std::string> lf_read(const fs::path& file) {
    std::vector<std::string> lines;
    // EXPECT_TRUE and not ASSERT_TRUE, because the ASSERT macros can only be used in functions
    // that return void.
    EXPECT_TRUE(zeb::gf_readTextLines(zeb::gf_detectBom(file), file, lines)) << file;
    return lines;
}

using V = std::vector<std::string>;
}  // namespace

using TextFilesTest = dvtn_test::FolderTest;

TEST_F(TextFilesTest, ByteOrderMarkProbe) {
    struct Case {
        std::string content;
        TextEncoding expected;
    };
    // A mark counts only when complete: one byte of a UTF-16 mark or two of the UTF-8 mark leave
    // the file Plain. Content after the mark does not matter, not even a single odd byte.
    const Case cases[] = {
        {"", TextEncoding::Plain},
        {"\xFF", TextEncoding::Plain},
        {"\xFF\xFE", TextEncoding::Utf16Le},
        {"\xFE\xFFx", TextEncoding::Utf16Be},
        {"\xEF\xBB\xBF", TextEncoding::Utf8Bom},
        {"\xEF\xBB", TextEncoding::Plain},
        {"\xEF\xBBx", TextEncoding::Plain},
        {"abc", TextEncoding::Plain},
    };
    int i = 0;
    for (const auto& c : cases) {
        const fs::path file = folder.write("f" + std::to_string(i++), c.content);
        EXPECT_EQ(zeb::gf_detectBom(file), c.expected) << testing::PrintToString(c.content);
    }
}

TEST_F(TextFilesTest, AMissingFileIsLoggedOnce) {
    zeb::gf_openLog();
    std::vector<std::string> lines;
    EXPECT_EQ(zeb::gf_detectBom("missing.cfg"), TextEncoding::OpenFailed);
    EXPECT_FALSE(zeb::gf_readTextLines(TextEncoding::OpenFailed, "missing.cfg", lines));
    // Here the encoding claims a good probe, so the reader meets the missing file itself. It
    // returns false and adds no log line.
    EXPECT_FALSE(zeb::gf_readTextLines(TextEncoding::Utf16Le, "missing.cfg", lines));
    zeb::gf_closeLog();
    EXPECT_EQ(dvtn_test::readLines("Log.txt").at(1), "cannot open file missing.cfg for character encoding, err: 2");
    EXPECT_EQ(dvtn_test::readLines("Log.txt").size(), 2u);
}

TEST_F(TextFilesTest, AFolderIsNoFileToProbe) {
    zeb::gf_openLog();
    fs::create_directory("folder.cfg");
    EXPECT_EQ(zeb::gf_detectBom("folder.cfg"), TextEncoding::OpenFailed);
    zeb::gf_closeLog();
    // Error 21 is EISDIR. Linux lets a folder be opened for reading and refuses only the read, so
    // the probe must check the read as well.
    EXPECT_EQ(dvtn_test::readLines("Log.txt").at(1), "cannot open file folder.cfg for character encoding, err: 21");
}

TEST_F(TextFilesTest, ReadsEveryEncodingWithoutMarkOrLineEnds) {
    struct Case {
        std::string content;
        V expected;
    };
    // A file holding only a mark gives one empty line, while an empty file gives none. A final
    // line end does not start a further line.
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "abc",
         {"abc"}},
        {"\xEF\xBB\xBF", {""}},
        {"\xEF\xBB\xBF"
         "a\r\nb\r\n",
         {"a", "b"}},
        {"plain\r\nlines\nlast", {"plain", "lines", "last"}},
        {"", {}},
        {lf_utf16("A1\r\nB2\r\n", true), {"A1", "B2"}},
        {lf_utf16("A1\nB2\n", true), {"A1", "B2"}},  // LF-only lines keep their last character
        {lf_utf16("A1\r\n\r\nB2", false), {"A1", "", "B2"}},
    };
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(lf_read(folder.write("t" + std::to_string(i++), c.content)), c.expected);
    // Read as UTF-16 without a mark: big-endian.
    std::vector<std::string> lines;
    // The encoding is passed by hand because without a mark the probe would say Plain. The first
    // character must survive, as there is no mark to skip.
    EXPECT_TRUE(
        zeb::gf_readTextLines(TextEncoding::Utf16Be, folder.write("nomark", lf_utf16("x\r\ny", false, false)), lines));
    EXPECT_EQ(lines, (V{"x", "y"}));
}

TEST_F(TextFilesTest, Utf16TextIsConvertedAndADecodingErrorEndsTheReading) {
    // "é€😀", a line end, "ok", a line end, then a line with an unpaired surrogate.
    const std::u16string units = {0xFEFF, 0x00E9, 0x20AC, 0xD83D, 0xDE00, u'\r', u'\n',
                                  u'o',   u'k',   u'\n',  u'b',   0xD800, u'z'};
    std::string bytes;
    // The low byte goes first, so the leading 0xFEFF lands in the file as FF FE and the probe
    // reports little-endian.
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    const fs::path file = folder.write("u16.cfg", bytes);
    // The pair D83D DE00 becomes one four-byte UTF-8 character. The lone 0xD800 drops its whole
    // line, including the valid "b", yet the reader still returns true, as lf_read expects.
    EXPECT_EQ(lf_read(file), (V{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "ok"}));
    // The extra byte leaves half a unit at the end. That is a decoding error too, so the
    // unfinished line "cd" is lost.
    const fs::path odd = folder.write("odd.cfg", lf_utf16("ab\ncd", true) + "x");
    EXPECT_EQ(lf_read(odd), (V{"ab"}));
}

TEST_F(TextFilesTest, TextFileAndListReader) {
    // read() gives null both for an empty file and for a missing one. A file with just a line end
    // is not empty: it has one empty line.
    zeb::TextFile empty{folder.write("empty.txt", ""), {}};
    EXPECT_EQ(empty.read(32), nullptr);
    zeb::TextFile oneEmptyLine{folder.write("one.txt", "\r\n"), {}};
    ASSERT_NE(oneEmptyLine.read(32), nullptr);
    EXPECT_EQ(oneEmptyLine.lines, V{""});
    zeb::TextFile missing{"missing.txt", {}};
    EXPECT_EQ(missing.read(32), nullptr);

    zeb::TextReader reader;
    ASSERT_TRUE(reader.open(folder.write("list.txt", "a\r\nb")));
    std::list<std::string> lines;
    zeb::gf_readLines(reader, lines);
    EXPECT_EQ(lines, (std::list<std::string>{"a", "b"}));
}

TEST_F(TextFilesTest, WritersWriteCrLfAndReportFailures) {
    // The last argument decides whether a line end is added after the text. Line feeds inside the
    // text become CRLF in either writer.
    EXPECT_TRUE(zeb::gf_writeText("no end", "a.txt", false));
    EXPECT_EQ(TestFolder::read("a.txt"), "no end");
    EXPECT_TRUE(zeb::gf_writeText("two\nlines", "a.txt", true));
    EXPECT_EQ(TestFolder::read("a.txt"), "two\r\nlines\r\n");
    // An element may hold a line feed itself, so three elements come back as four lines.
    EXPECT_TRUE(zeb::gf_writeLines({"x", "", "y\nz"}, "b.txt"));
    EXPECT_EQ(TestFolder::read("b.txt"), "x\r\n\r\ny\r\nz\r\n");
    EXPECT_EQ(lf_read("b.txt"), (V{"x", "", "y", "z"}));

    EXPECT_FALSE(zeb::gf_writeText("x", "no-folder/a.txt", true));
    EXPECT_FALSE(zeb::gf_writeLines({"x"}, "no-folder/b.txt"));
    EXPECT_FALSE(fs::exists("no-folder"));
    // A full disk: the writes fail when they reach the device.
    if (fs::exists("/dev/full")) {
        // /dev/full opens normally and refuses data with "no space left". Texts this short can sit
        // in a buffer until the flush or close, so the writers must check that step to return
        // false.
        EXPECT_FALSE(zeb::gf_writeText("x", "/dev/full", true));
        EXPECT_FALSE(zeb::gf_writeLines({"x", "y"}, "/dev/full"));
    }
}
