// The meta block of generated XML files, and XML helpers.
#include "base/xml_meta.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/log.h"
#include "base/util/clocks.h"
#include "base/util/file_helpers.h"
#include "base/util/version.h"

namespace zeb {

namespace {

bool lf_canHoldChildren(pugi::xml_node node) {
    return node.type() == pugi::node_document || node.type() == pugi::node_element;
}

struct MetaItem {
    std::string_view name;
    std::string value;
};

// The meta block's items, in their order.
std::array<MetaItem, 5> lf_metaItems() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    return {MetaItem{author.name, std::string(programName)}, MetaItem{version.name, programVersion().text()},
            MetaItem{date.name, gf_metaDateText(now)}, MetaItem{copyright.name, copyright.getValue()},
            MetaItem{MSFS.name, MSFS_2020.value ? "2020" : "2024"}};
}

// Whether the character is written as an entity inside an attribute value.
constexpr bool lf_isEscapedInAttribute(unsigned char c) {
    return c < 32 || c == '&' || c == '<' || c == '"';
}

}  // namespace

std::string gf_metaXPath(std::string_view name) {
    return fmt::format("/meta/info[@name='{}']", name);
}

bool gf_appendNameValue(pugi::xml_node parent, const char* elementName, std::string_view name, std::string_view value) {
    if (!lf_canHoldChildren(parent))
        return false;
    pugi::xml_node element = parent.append_child(elementName);
    if (!element)
        return false;
    pugi::xml_attribute n = element.append_attribute("name");
    pugi::xml_attribute v = element.append_attribute("value");
    return n && v && n.set_value(std::string(name).c_str()) && v.set_value(std::string(value).c_str());
}

bool gf_appendInfo(pugi::xml_node metaElement, std::string_view name, std::string_view value) {
    return gf_appendNameValue(metaElement, "info", name, value);
}

std::string gf_metaDateText(std::time_t moment) {
    // "Tue Dec  5 08:16:11 2026": month and day from position 4, the year from position 20.
    const std::string t = gf_utcTimeText(static_cast<std::int64_t>(moment));
    if (t.size() < 24)
        return t;
    return t.substr(4, 6) + ", " + t.substr(20, 4);
}

bool gf_writeMeta(pugi::xml_node node) {
    if (!lf_canHoldChildren(node))
        return false;
    pugi::xml_node meta = node.append_child("meta");
    if (!meta)
        return false;
    for (const MetaItem& item : lf_metaItems())
        if (!gf_appendInfo(meta, item.name, item.value))
            return false;
    return true;
}

void gf_appendXmlDeclaration(std::string& out) {
    out += "<?xml version=\"1.0\"?>\n";
}

void gf_appendMetaText(std::string& out) {
    out += "<meta>\n";
    for (const MetaItem& item : lf_metaItems())
        gf_appendNameValueLine(out, 1, "info", item.name, item.value);
    out += "</meta>\n";
}

namespace {

template <class Word>
Word lf_load(const char* at) {
    Word w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// Whether one of the sixteen bytes (lo's first, in memory order) is below 32 or equal to '&', '<'
// or '"'.
#if defined(__SSE2__)
bool lf_holdsEscaped(__m128i v) {
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
    const __m128i entity =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    return _mm_movemask_epi8(_mm_or_si128(control, entity)) != 0;
}
bool lf_holdsEscaped(std::uint64_t lo, std::uint64_t hi) {
    return lf_holdsEscaped(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
}
bool lf_holdsEscaped(const char* at) {
    return lf_holdsEscaped(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}
#else
// Eight bytes at a time; each word's tests are exact as to whether it holds such a byte.
constexpr bool lf_holdsEscaped(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    return (((w - ones * 32) & ~w & highs) | hasZero(w ^ (ones * '&')) | hasZero(w ^ (ones * '<')) |
            hasZero(w ^ (ones * '"'))) != 0;
}
bool lf_holdsEscaped(std::uint64_t lo, std::uint64_t hi) {
    return lf_holdsEscaped(lo) || lf_holdsEscaped(hi);
}
bool lf_holdsEscaped(const char* at) {
    return lf_holdsEscaped(lf_load<std::uint64_t>(at), lf_load<std::uint64_t>(at + 8));
}
#endif

}  // namespace

bool gf_isPlainXmlText(std::string_view value) {
    // Sixteen bytes at a time, the last sixteen (or fewer) in one overlapping piece; bytes of 'A'
    // where a short value has none.
    const char* const p = value.data();
    const std::size_t n = value.size();
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16)
            if (lf_holdsEscaped(p + i))
                return false;
        return !lf_holdsEscaped(p + n - 16);
    }
    constexpr std::uint64_t fill = 0x4141414141414141;
    std::uint64_t lo = fill, hi = fill;
    if (n >= 8) {
        lo = lf_load<std::uint64_t>(p);
        hi = lf_load<std::uint64_t>(p + n - 8);
    } else if (n >= 4) {
        lo = lf_load<std::uint32_t>(p) | std::uint64_t{lf_load<std::uint32_t>(p + n - 4)} << 32;
    } else if (n >= 2) {
        lo = lf_load<std::uint16_t>(p) | std::uint64_t{lf_load<std::uint16_t>(p + n - 2)} << 16 | (fill << 32);
    } else if (n == 1) {
        lo = static_cast<unsigned char>(p[0]) | (fill << 8);
    }
    return !lf_holdsEscaped(lo, hi);
}

void gf_appendXmlAttribute(std::string& out, std::string_view name, std::string_view value) {
    char text[128];
    if (name.size() + value.size() + 4 <= sizeof text &&
        gf_isPlainXmlText(value)) {  // the usual short value: one append
        char* end = text;
        *end++ = ' ';
        end = std::copy(name.begin(), name.end(), end);
        *end++ = '=';
        *end++ = '"';
        end = std::copy(value.begin(), value.end(), end);
        *end++ = '"';
        out.append(text, static_cast<std::size_t>(end - text));
        return;
    }
    out += ' ';
    out += name;
    out += "=\"";
    std::size_t run = 0;  // the start of the run not yet appended
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (!lf_isEscapedInAttribute(c))
            continue;
        out.append(value, run, i - run);
        run = i + 1;
        switch (c) {
            case 0:  // the value ends here, as a C string would
                out += '"';
                return;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default: {
                const char entity[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
                out.append(entity, sizeof entity);
            }
        }
    }
    out.append(value, run);
    out += '"';
}

void gf_appendNameValueLine(std::string& out, int depth, std::string_view elementName, std::string_view name,
                            std::string_view value) {
    out.append(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    out += '<';
    out += elementName;
    gf_appendXmlAttribute(out, "name", name);
    gf_appendXmlAttribute(out, "value", value);
    out += " />\n";
}

std::optional<std::string> gf_readMetaItem(pugi::xml_node node, const StringParameter& item) {
    if (!node)
        return std::nullopt;
    try {
        // The path is absolute: it starts at the root of node's document.
        const pugi::xpath_node match = node.select_node(gf_metaXPath(item.name).c_str());
        if (!match.node())
            return std::nullopt;
        return std::string(match.node().attribute("value").value());
    } catch (const pugi::xpath_exception&) {
        return std::nullopt;
    }
}

bool gf_checkMeta(pugi::xml_node node) {
    // The values go into locals: only whether the items exist counts.
    for (const StringParameter* item : {&author, &date, &version}) {
        if (!gf_readMetaItem(node, *item)) {
            gf_logHighlighted("meta data incorrect?");
            return false;
        }
    }
    return true;
}

std::string gf_xmlAttributeText(pugi::xml_node node, std::string_view attributeName) {
    if (!node)
        return {};
    return node.attribute(std::string(attributeName).c_str()).value();
}

bool gf_writeXmlFile(const pugi::xml_document& document, const std::filesystem::path& path) {
    struct TextWriter : pugi::xml_writer {
        std::string& text;
        explicit TextWriter(std::string& t) : text(t) {}
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    };
    // Each thread keeps its text's room from one save to the next (up to a few megabytes): the
    // scans save many files, and a text grown anew each time costs its pages every time.
    thread_local std::string text;
    text.clear();
    TextWriter writer(text);
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    const bool written = gf_writeFileAtomically(path, text);
    if (text.capacity() > (std::size_t{8} << 20))
        std::string().swap(text);
    return written;
}

bool gf_saveXml(const pugi::xml_document& document, const std::filesystem::path& path) {
    const std::string text = path.string();
    if (gf_writeXmlFile(document, path)) {
        gf_log(fmt::format("\"{}\" saved", text));
        return true;
    }
    gf_log(fmt::format("could not save to \"{}\"", text));
    return false;
}

}  // namespace zeb
