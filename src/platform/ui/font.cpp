#include "platform/ui/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ui/canvas.h"

namespace zeb::ui::font {
namespace {

// The face and its rendered glyphs. Built once, on first use, and kept until the process ends
// (FreeType faces are not safe for concurrent use, so every rendering is made under `mutex`).
struct FontState {
    std::mutex mutex;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascent = fontPixelSize;
    int lineHeight = fontPixelSize + 3;
    Overhang overhang;
    std::unordered_map<char32_t, Glyph> glyphs;
    Glyph empty;
    // The glyphs of the ASCII code points once rendered, read without the mutex (the text of
    // the window is mostly ASCII): set under it, never changed after.
    std::array<std::atomic<const Glyph*>, 128> ascii{};
};

// The file of the best match for "DejaVu Sans", or an empty text.
std::string lf_findFontFile(int* index) {
    std::string file;
    if (!FcInit())
        return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    if (!pattern)
        return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcFini();  // fontconfig is needed only for this one look-up; release all it holds
    return file;
}

// How far a glyph may reach outside its line box, from the font's bounding box (which holds every
// glyph's outline) at the pixel size, with two pixels more for the grid fitting of hinting.
Overhang lf_overhang(FT_Face face, int ascent, int descent) {
    const FT_Size_Metrics& m = face->size->metrics;
    auto pixels = [](FT_Long fontUnits, FT_Fixed scale) {
        const FT_Long scaled = FT_MulFix(fontUnits, scale);  // 26.6 pixels
        return static_cast<int>((std::abs(scaled) + 63) >> 6) * (scaled < 0 ? -1 : 1);
    };
    constexpr int hinting = 2;
    Overhang o;
    o.left = std::max(0, -pixels(face->bbox.xMin, m.x_scale)) + hinting;
    o.right = std::max(0, pixels(face->bbox.xMax, m.x_scale)) + hinting;
    o.top = std::max(0, pixels(face->bbox.yMax, m.y_scale) - ascent) + hinting;
    o.bottom = std::max(0, -pixels(face->bbox.yMin, m.y_scale) - descent) + hinting;
    return o;
}

FontState& lf_state() {
    // Never destroyed: glyph references handed out must outlive every static object that draws.
    static FontState* state = [] {
        auto* s = new FontState;
        int index = 0;
        const std::string file = lf_findFontFile(&index);
        if (file.empty() || FT_Init_FreeType(&s->library) != 0)
            return s;
        if (FT_New_Face(s->library, file.c_str(), index, &s->face) != 0) {
            s->face = nullptr;
            return s;
        }
        FT_Set_Pixel_Sizes(s->face, 0, fontPixelSize);
        const FT_Size_Metrics& m = s->face->size->metrics;
        s->ascent = static_cast<int>((m.ascender + 63) >> 6);
        const int descent = static_cast<int>((-m.descender + 63) >> 6);
        s->lineHeight = s->ascent + descent;
        s->overhang = lf_overhang(s->face, s->ascent, descent);
        return s;
    }();
    return *state;
}

Glyph lf_render(FT_Face face, char32_t codePoint) {
    Glyph g;
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            std::uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = row[x];
            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            g.coverage[static_cast<size_t>(y * g.width + x)] = v;
        }
    }
    return g;
}

}  // namespace

const Glyph& gf_glyph(char32_t codePoint) {
    FontState& s = lf_state();
    const bool ascii = codePoint < s.ascii.size();
    if (ascii)
        if (const Glyph* known = s.ascii[codePoint].load(std::memory_order_acquire))
            return *known;
    std::lock_guard lock(s.mutex);
    if (!s.face)
        return s.empty;
    auto it = s.glyphs.find(codePoint);
    if (it == s.glyphs.end())
        it = s.glyphs.emplace(codePoint, lf_render(s.face, codePoint)).first;
    if (ascii)
        s.ascii[codePoint].store(&it->second, std::memory_order_release);
    return it->second;  // element references survive rehashing
}

bool gf_available() {
    FontState& s = lf_state();
    std::lock_guard lock(s.mutex);
    return s.face != nullptr;
}

int gf_ascent() {
    return lf_state().ascent;
}
int gf_lineHeight() {
    return lf_state().lineHeight;
}
Overhang gf_overhang() {
    return lf_state().overhang;
}

std::u32string gf_decodeUtf16(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                          (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace zeb::ui::font
