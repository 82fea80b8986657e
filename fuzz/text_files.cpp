// The text-file reader on any file: the byte-order probe and the line reader in the encoding it
// finds. Besides never failing on its own, the same text must read alike in every form the
// program meets: UTF-16 little-endian with its mark, big-endian with and without its mark, and
// UTF-8 with and without its mark.
#include "base/util/text_files.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/utf_convert.h"
#include "support/fuzz_support.h"

using dvtn_fuzz::check;
using zeb::TextEncoding;

namespace {

struct Read {
    bool ok = false;
    std::vector<std::string> lines;
    friend bool operator==(const Read&, const Read&) = default;
};

Read lf_read(const std::string& bytes, TextEncoding encoding) {
    const auto file = dvtn_fuzz::writeInput("input.txt", bytes);
    Read r;
    r.ok = zeb::gf_readTextLines(encoding, file, r.lines);
    for (const std::string& line : r.lines)
        check(line.find('\n') == std::string::npos, "a line holds its line end");
    return r;
}

std::string lf_utf16Bytes(const std::u16string& text, bool littleEndian) {
    std::string bytes;
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes += littleEndian ? lo : hi;
        bytes += littleEndian ? hi : lo;
    }
    return bytes;
}

// The input's bytes read as they come, in the encoding the probe finds.
void lf_readAsFound(const std::string& bytes) {
    const auto file = dvtn_fuzz::writeInput("input.txt", bytes);
    const TextEncoding encoding = zeb::gf_detectBom(file);
    check(encoding != TextEncoding::OpenFailed, "a written file does not open");
    const Read r = lf_read(bytes, encoding);
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) {
        for (const std::string& line : r.lines)
            (void)zeb::gf_utf8ToWide(line);  // raises for a line that is no UTF-8
    }
}

// The input's bytes as UTF-16 code units, written in the three UTF-16 forms.
void lf_utf16Forms(const std::string& bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                              static_cast<unsigned char>(bytes[i + 1])));
    const Read le = lf_read("\xFF\xFE" + lf_utf16Bytes(units, true), TextEncoding::Utf16Le);
    const Read be = lf_read("\xFE\xFF" + lf_utf16Bytes(units, false), TextEncoding::Utf16Be);
    check(le == be, "UTF-16 reads differently in the two byte orders");
    if (units.empty() || (units[0] != 0xFEFF && units[0] != 0xFFFE)) {
        const Read bare = lf_read(lf_utf16Bytes(units, false), TextEncoding::Utf16Be);
        check(bare == be, "UTF-16 without its mark reads differently");
    }
}

// The input as UTF-8 with and without its mark, and (when it is valid UTF-8) as UTF-16.
void lf_utf8Forms(const std::string& bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return;
    const Read plain = lf_read(bytes, TextEncoding::Plain);
    const Read marked = lf_read("\xEF\xBB\xBF" + bytes, TextEncoding::Utf8Bom);
    // The mark alone reads as one empty line, where an empty file has none.
    check(plain == marked || (bytes.empty() && marked.lines == std::vector<std::string>{""}),
          "UTF-8 reads differently with its mark");
    std::u16string wide;
    try {
        wide = zeb::gf_utf8ToWide(bytes);
    } catch (const win32::Utf8ConversionException&) {
        return;
    }
    // A carriage return at the very end, without a line feed, is no line end.
    if (bytes.ends_with('\r'))
        return;
    const Read le = lf_read("\xFF\xFE" + lf_utf16Bytes(wide, true), TextEncoding::Utf16Le);
    check(le == plain, "the same text reads differently as UTF-8 and as UTF-16");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(dvtn_fuzz::asText(data, size));
    lf_readAsFound(bytes);
    lf_utf16Forms(bytes);
    lf_utf8Forms(bytes);
    return 0;
}
