#pragma once

#include <span>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace zeb::ui {

// Drawing into an Image, limited to a clip rectangle. The paint handler of a window receives
// one whose clip is the area being repainted; it may draw anywhere, but only the clip changes.
class Canvas {
  public:
    explicit Canvas(Image& image);
    Canvas(Image& image, Rect clip);

    // The area this canvas may change (the area being repainted).
    Rect clip() const { return clip_; }

    // Fills the rectangle with a solid colour.
    void fillRect(const Rect& r, Colour c);
    // One-pixel outline just inside the rectangle.
    void frameRect(const Rect& r, Colour c);
    // One-pixel lines joining the points in order; the last point itself is not drawn, so joined
    // lines do not draw their shared points twice.
    void polyline(std::span<const Point> points, Colour c);
    void line(Point from, Point to, Colour c);

    // Draws one line of text with a transparent background. `at` is the left-top corner of the
    // text's line box (its height is gf_textLineHeight()). Text is UTF-16; a lone surrogate is
    // drawn as U+FFFD. Returns the x just after the text.
    int drawText(Point at, std::u16string_view text, Colour c);
    // The same, limited to `box` (for text inside a control).
    int drawText(Point at, std::u16string_view text, Colour c, const Rect& box);

  private:
    Image* image_;
    Rect clip_;
};

// Width in pixels of the text as drawText would draw it.
int gf_textWidth(std::u16string_view text);
// Height of a line of text in pixels (ascent plus descent of the window font).
int gf_textLineHeight();
// The area drawText may change when it draws texts whose line boxes (from `at` to the x just
// after the text, gf_textLineHeight() high) lie inside `lines`: a glyph may reach a few pixels
// beyond its line box. Text drawn where its reach misses the clip changes nothing.
Rect gf_textReach(const Rect& lines);
// The pixel size of the window font.
inline constexpr int fontPixelSize = 13;
// Whether the window font was found and loaded (without it text draws nothing).
bool gf_fontAvailable();

}  // namespace zeb::ui
