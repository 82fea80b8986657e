/*
 * Reads and writes whole text files, with all streams opened in binary so that line ends are
 * handled here and by the os helpers, not by the stream. For a file of unknown form, gf_detectBom
 * comes first and its result selects the path in gf_readTextLines: UTF-16 is loaded and decoded
 * whole, then converted to UTF-8 line by line, while other forms go through TextReader as bytes.
 * The line readers append to the caller's container, so earlier content stays. Writers truncate
 * the target at opening, so a failed write does not bring the old content back.
 */
#include "base/util/text_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "base/log.h"
#include "base/message_line.h"
#include "base/util/string_helpers.h"
#include "platform/os/text_mode.h"

namespace zeb {

namespace {
constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";

// UTF-16 code units from the bytes, in the byte order given, up to the first decoding error.
std::u16string lf_decodeUtf16(const std::string& bytes, std::size_t start, bool littleEndian) {
    // Works in two passes: the bytes are first paired into units, then the units are checked for
    // valid surrogate pairs. start must not exceed the size of bytes, or the reserve below would
    // wrap around.
    std::u16string text;
    text.reserve((bytes.size() - start) / 2);
    std::size_t i = start;
    // The loop stops before a lone last byte, leaving i below bytes.size(); that is how the odd
    // byte is noticed later.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
        text.push_back(static_cast<char16_t>(littleEndian ? (b1 << 8 | b0) : (b0 << 8 | b1)));
    }
    // Cut at the first unit that does not belong to a valid code point.
    std::size_t valid = 0;
    while (valid < text.size()) {
        const char16_t u = text[valid];
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate counts only together with the low one after it, so both are passed
            // in one step.
            if (valid + 1 < text.size() && text[valid + 1] >= 0xDC00 && text[valid + 1] <= 0xDFFF) {
                valid += 2;
                continue;
            }
            break;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
            break;
        ++valid;
    }
    // This has to be worked out before the resize, after which valid always equals the size.
    const bool failed = valid < text.size() || i < bytes.size();  // bad unit or odd trailing byte
    text.resize(valid);
    if (failed) {
        // The reading ends at the decoding error: the line that holds it is not delivered.
        const auto lastEnd = text.rfind(u'\n');
        // Everything after the last LF goes: "ab", LF, "cd" and an odd byte leave "ab" with its
        // LF. If the error is in the first line, nothing is left.
        text.resize(lastEnd == std::u16string::npos ? 0 : lastEnd + 1);
    }
    return text;
}
}  // namespace

bool TextReader::open(const std::filesystem::path& file) {
    in_.close();
    // Closing a stream that was not open sets its fail flag; clearing it lets the same reader be
    // opened again and again.
    in_.clear();
    in_.open(file, std::ios::in | std::ios::binary);
    return in_.is_open();
}

bool TextReader::readLine(std::string& line) {
    return os::getTextLine(in_, line);
}

void TextReader::readAll(std::vector<std::string>& lines) {
    std::string line;
    while (readLine(line))
        lines.push_back(line);
    // Reaching the end sets the end and fail flags; they are dropped so that they do not outlast
    // the reading.
    in_.clear();
}

bool WideTextReader::open(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::in | std::ios::binary);
    open_ = in.is_open();
    // The old text and position are dropped before the result is checked, so a failed reopening
    // delivers no lines of the previous file.
    text_.clear();
    pos_ = 0;
    if (!open_)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool littleEndian = false;
    std::size_t start = 0;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            littleEndian = true;
            start = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            start = 2;
        }
    }
    text_ = lf_decodeUtf16(bytes, start, littleEndian);
    return true;
}

bool WideTextReader::readLine(std::u16string& line) {
    // A text ending in LF leaves pos_ at its size, so no empty extra line follows the last one.
    if (!open_ || pos_ >= text_.size())
        return false;
    const auto end = text_.find(u'\n', pos_);
    // A last line without LF is delivered too, and moving pos_ to the end makes the next call
    // return false.
    if (end == std::u16string::npos) {
        line.assign(text_, pos_);
        pos_ = text_.size();
    } else {
        line.assign(text_, pos_, end - pos_);
        pos_ = end + 1;
    }
    return true;
}

TextWriter::~TextWriter() {
    // Here the result of close() is lost; a caller that must know whether the text was written has
    // to call close() itself.
    if (out_.is_open())
        close();
}

bool TextWriter::open(const std::filesystem::path& file) {
    out_.close();
    out_.clear();
    out_.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    return out_.is_open();
}

void TextWriter::write(std::string_view text) {
    // Only a text with an LF needs its line ends translated; any other goes out directly, without
    // a converted copy.
    if (text.find('\n') == std::string_view::npos)
        out_ << text;
    else
        out_ << os::toTextMode(text);
}

void TextWriter::newline() {
    out_ << os::textLineEnd;
}

bool TextWriter::close() {
    // Flushing first brings buffered write errors to light while the state can still be read;
    // closing can fail as well, so its outcome is checked separately.
    out_.flush();
    const bool good = out_.good();
    out_.close();
    return good && !out_.fail();
}

const std::vector<std::string>* TextFile::read(std::size_t reserve) {
    TextReader reader;
    if (!reader.open(path))
        return nullptr;
    lines.reserve(reserve);
    reader.readAll(lines);
    reader.close();
    // The pointer refers to this object's own member, so it is valid only as long as the object
    // is.
    return lines.empty() ? nullptr : &lines;
}

TextEncoding gf_detectBom(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::in | std::ios::binary);
    // A folder opens as a stream on this platform, but it is no file to read.
    std::error_code ec;
    const bool folder = in.is_open() && std::filesystem::is_directory(file, ec);
    if (!in.is_open() || folder) {
        // When the opening failed, the folder test was skipped by the &&, so no file system query
        // came between the opening and this reading of errno.
        const int err = folder ? EISDIR : errno;
        gf_log(fmt::format("cannot open file {} for character encoding, err: {}", gf_escapeForLog(file.string()), err));
        return TextEncoding::OpenFailed;
    }
    unsigned char b[3] = {0, 0, 0};
    in.read(reinterpret_cast<char*>(b), 3);
    // The count tells how many bytes are real: a file shorter than a mark is no error and ends as
    // Plain.
    const auto got = in.gcount();
    in.close();
    if (got >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return TextEncoding::Utf16Le;
    if (got >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return TextEncoding::Utf16Be;
    if (got == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return TextEncoding::Utf8Bom;
    return TextEncoding::Plain;
}

bool gf_readTextLines(TextEncoding encoding, const std::filesystem::path& file, std::vector<std::string>& lines) {
    // Every other value, OpenFailed included, takes the byte path below, where the file is opened
    // anew.
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) {
        WideTextReader reader;
        if (!reader.open(file))
            return false;
        try {
            lf_readUtf16Lines(reader, lines);
        } catch (const win32::Utf8ConversionException& e) {
            gf_showMessage(fmt::format("conversion from error from utf16 to utf8, code: {}", e.errorCode()), true);
            return false;
        } catch (const std::runtime_error& e) {
            gf_showMessage(std::string("conversion from error from utf16 to utf8: ") + e.what(), true);
            return false;
        }
        return true;
    }
    TextReader reader;
    if (!reader.open(file))
        return false;
    // lines may already hold other text, so the mark is looked for at the index where this file
    // begins; an empty file adds nothing and the size check below then fails.
    const std::size_t first = lines.size();
    reader.readAll(lines);
    if (encoding == TextEncoding::Utf8Bom && lines.size() > first && lines[first].starts_with(utf8Mark))
        lines[first].erase(0, utf8Mark.size());
    return true;
}

void gf_readLines(TextReader& reader, std::list<std::string>& lines) {
    std::string line;
    while (reader.readLine(line))
        lines.push_back(line);
    reader.clear();
}

void lf_readUtf16Lines(WideTextReader& reader, std::vector<std::string>& lines) {
    std::u16string wide;
    while (reader.readLine(wide)) {
        std::string line = gf_wideToUtf8(wide);
        // The wide reader removes only the LF. One CR is taken off, so a line ending in two keeps
        // the first.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
}

bool gf_writeText(const std::string& text, const std::filesystem::path& file, bool newline) {
    TextWriter writer;
    if (!writer.open(file))
        return false;
    writer.write(text);
    if (newline) {
        writer.newline();
        // The result comes from close(), which checks the stream after all writes, so no single
        // write is checked here.
        writer.flush();
    }
    return writer.close();
}

bool gf_writeLines(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    // The whole text goes out in one write: a report of thousands of lines would otherwise cost a
    // write for each.
    std::string text;
    std::size_t size = 0;
    // The sum counts the lines as they stand; one with an inner LF may grow in translation, and
    // the string then simply enlarges itself.
    for (const auto& line : lines)
        size += line.size() + os::textLineEnd.size();
    text.reserve(size);
    for (const auto& line : lines) {
        if (line.find('\n') == std::string::npos)
            text += line;
        else
            text += os::toTextMode(line);
        text += os::textLineEnd;
    }
    std::ofstream out(file, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out.is_open())
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The stream's error flags are kept across the close, so this one check covers both the write
    // and the closing.
    return !out.fail();
}

}  // namespace zeb
