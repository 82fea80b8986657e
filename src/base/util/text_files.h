#pragma once
// Whole-file text readers and writers. Files are read as plain 8-bit text, as UTF-8 with a
// byte-order mark, or as UTF-16 (the installed aircraft.cfg files come in all three forms), and
// written in text mode: every line end is CR LF.
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "platform/os/utf_convert.h"

namespace zeb {

// The result of the byte-order-mark probe.
enum class TextEncoding : int {
    Plain = 0,       // no mark recognised
    Utf16Le = 1,     // FF FE
    Utf16Be = 2,     // FE FF
    Utf8Bom = 3,     // EF BB BF
    OpenFailed = 5,  // the file could not be opened
};

// Reads a text file line by line; a CR LF line end reads as one line end.
class TextReader {
  public:
    virtual ~TextReader() = default;
    // True when the file is open for reading.
    bool open(const std::filesystem::path& file);
    // Appends every remaining line.
    void readAll(std::vector<std::string>& lines);
    // The next line; false at the end.
    bool readLine(std::string& line);
    void close() { in_.close(); }
    // Clears the stream's state flags after the end was reached.
    void clear() { in_.clear(); }

  private:
    std::ifstream in_;
};

// Reads a UTF-16 file line by line: a leading FF FE selects little-endian, FE FF big-endian (the
// mark is consumed), a file without a mark is read big-endian. Surrogate pairs are combined. A
// decoding error (an unpaired surrogate, an odd trailing byte) ends the reading at that point:
// the line holding it is not delivered. Line ends are not translated, so the lines of a CR LF
// file keep their carriage return.
class WideTextReader {
  public:
    virtual ~WideTextReader() = default;
    bool open(const std::filesystem::path& file);
    // The next line without its LF; false at the end or at a decoding error.
    bool readLine(std::u16string& line);

  private:
    std::u16string text_;  // the decoded file up to the first decoding error
    std::size_t pos_ = 0;
    bool open_ = false;
};

// Writes a text file in text mode: the file is truncated, every line end is written as CR LF.
class TextWriter {
  public:
    virtual ~TextWriter();
    bool open(const std::filesystem::path& file);
    void write(std::string_view text);
    void newline();
    void flush() { out_.flush(); }
    // Flushes and closes; true when every write reached the file.
    bool close();

  private:
    std::ofstream out_;
};

// The lines of a text file, read whole.
struct TextFile {
    std::filesystem::path path;
    std::vector<std::string> lines;

    // Reads the file named by path, reserving room for that many lines. Returns &lines, or null
    // when the file cannot be opened or holds no line.
    const std::vector<std::string>* read(std::size_t reserve);
};

// The byte-order mark of a file. A file that cannot be opened (a folder included) logs
// "cannot open file <path> for character encoding, err: <error>" and gives OpenFailed.
TextEncoding gf_detectBom(const std::filesystem::path& file);

// Appends the lines of a file read in the given encoding (the mark itself is not part of the
// first line). False when the file cannot be opened or a UTF-16 line cannot be converted (shown
// as a logged message); the lines read before a failure stay.
bool gf_readTextLines(TextEncoding encoding, const std::filesystem::path& file, std::vector<std::string>& lines);

// Appends every remaining line of an open reader to a list.
void gf_readLines(TextReader& reader, std::list<std::string>& lines);

// Appends every remaining line as UTF-8, each without the one CR of its CR LF line end.
// Raises win32::Utf8ConversionException when a line cannot be converted.
void lf_readUtf16Lines(WideTextReader& reader, std::vector<std::string>& lines);

// Replaces the file with the text, followed by a line end when newline is set. False when the
// file cannot be opened or the text could not be written completely (for example a full disk).
bool gf_writeText(const std::string& text, const std::filesystem::path& file, bool newline);

// Replaces the file with the lines, each followed by a line end. False as for gf_writeText.
bool gf_writeLines(const std::vector<std::string>& lines, const std::filesystem::path& file);

}  // namespace zeb
