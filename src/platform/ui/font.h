#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The window font: DejaVu Sans found through fontconfig, rendered with FreeType at the pixel
// size of the window layer. Used by the canvas; not part of the layer's interface.
namespace zeb::ui::font {

struct Glyph {
    int width = 0;                       // bitmap columns
    int rows = 0;                        // bitmap rows
    int left = 0;                        // from the pen position to the bitmap's left edge
    int top = 0;                         // from the baseline up to the bitmap's top edge
    int advance = 0;                     // pen advance in whole pixels
    std::vector<std::uint8_t> coverage;  // rows * width, 0..255
};

// The glyph of a code point, rendered once and kept; the reference stays valid for the
// process. A code point the font lacks yields the font's missing-glyph box. Any thread.
const Glyph& gf_glyph(char32_t codePoint);
// Whether the font was found and loaded.
bool gf_available();
// Pixels from the line box's top to the baseline, and the whole line box height.
int gf_ascent();
int gf_lineHeight();

// How many pixels a glyph's bitmap may reach beyond the line box: above its top and below its
// bottom, left of the pen position, and right of the pen position (not of the advance).
struct Overhang {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
Overhang gf_overhang();

// Decodes UTF-16 into code points; a lone surrogate becomes U+FFFD.
std::u32string gf_decodeUtf16(std::u16string_view text);

}  // namespace zeb::ui::font
