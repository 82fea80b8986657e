#include "platform/ui/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ui/font.h"

namespace zeb::ui {

Canvas::Canvas(Image& image) : image_(&image), clip_(image.bounds()) {}

Canvas::Canvas(Image& image, Rect clip) : image_(&image), clip_(clip.intersected(image.bounds())) {}

namespace {

// The first byte of the pixel (x, y), which must lie inside the image.
std::uint8_t* lf_at(Image& image, int x, int y) {
    return image.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)) * 3;
}

// Blends one glyph's coverage into the image at `topLeft` (its bitmap's left-top corner), only
// inside `area` (within the image): the rows and the span of each row that meet it.
void lf_blendGlyph(Image& image, const Rect& area, const font::Glyph& g, Point topLeft, Colour c) {
    const Rect drawn = Rect::fromSize(topLeft.x, topLeft.y, g.width, g.rows).intersected(area);
    for (int y = drawn.top; y < drawn.bottom; ++y) {
        const std::uint8_t* coverage =
            g.coverage.data() + static_cast<size_t>((y - topLeft.y) * g.width + (drawn.left - topLeft.x));
        std::uint8_t* p = lf_at(image, drawn.left, y);
        for (int x = drawn.left; x < drawn.right; ++x, ++coverage, p += 3) {
            const int a = *coverage;
            if (a == 0)
                continue;
            auto mix = [a](std::uint8_t from, std::uint8_t to) {
                return static_cast<std::uint8_t>((from * (255 - a) + to * a + 127) / 255);
            };
            p[0] = mix(p[0], c.r);
            p[1] = mix(p[1], c.g);
            p[2] = mix(p[2], c.b);
        }
    }
}

}  // namespace

void Canvas::fillRect(const Rect& r, Colour c) {
    const Rect area = r.intersected(clip_);
    if (area.empty())
        return;
    // The first row pixel by pixel, the others as copies of it.
    std::uint8_t* first = lf_at(*image_, area.left, area.top);
    for (std::uint8_t* p = first; p < first + static_cast<size_t>(area.width()) * 3; p += 3) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    for (int y = area.top + 1; y < area.bottom; ++y)
        std::memcpy(lf_at(*image_, area.left, y), first, static_cast<size_t>(area.width()) * 3);
}

void Canvas::frameRect(const Rect& r, Colour c) {
    if (r.empty())
        return;
    fillRect(Rect{r.left, r.top, r.right, r.top + 1}, c);
    fillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, c);
    fillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, c);
    fillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, c);
}

void Canvas::line(Point from, Point to, Colour c) {
    // A level or upright line is one span: the pixels from `from` up to, but not including, `to`.
    if (from.y == to.y) {
        fillRect(
            from.x < to.x ? Rect{from.x, from.y, to.x, from.y + 1} : Rect{to.x + 1, from.y, from.x + 1, from.y + 1}, c);
        return;
    }
    if (from.x == to.x) {
        fillRect(
            from.y < to.y ? Rect{from.x, from.y, from.x + 1, to.y} : Rect{from.x, to.y + 1, from.x + 1, from.y + 1}, c);
        return;
    }
    const Rect span{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                    std::max(from.y, to.y) + 1};
    if (span.intersected(clip_).empty())
        return;
    // Bresenham from `from` up to, but not including, `to`.
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int err = dx + dy;
    Point p = from;
    while (p != to) {
        if (clip_.contains(p))
            image_->setPixel(p.x, p.y, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
}

void Canvas::polyline(std::span<const Point> points, Colour c) {
    for (size_t i = 1; i < points.size(); ++i)
        line(points[i - 1], points[i], c);
}

int Canvas::drawText(Point at, std::u16string_view text, Colour c) {
    return drawText(at, text, c, clip_);
}

int Canvas::drawText(Point at, std::u16string_view text, Colour c, const Rect& box) {
    const Rect area = box.intersected(clip_);
    // A line whose glyphs cannot reach the area's rows only advances the pen.
    const Rect reach = gf_textReach(Rect{area.left, at.y, area.right, at.y + font::gf_lineHeight()});
    const bool rowsMeet = !area.empty() && reach.top < area.bottom && reach.bottom > area.top;
    const int baseline = at.y + font::gf_ascent();
    int penX = at.x;
    for (char32_t cp : font::gf_decodeUtf16(text)) {
        const font::Glyph& g = font::gf_glyph(cp);
        if (rowsMeet)
            lf_blendGlyph(*image_, area, g, Point{penX + g.left, baseline - g.top}, c);
        penX += g.advance;
    }
    return penX;
}

Rect gf_textReach(const Rect& lines) {
    static const font::Overhang o = font::gf_overhang();
    return Rect{lines.left - o.left, lines.top - o.top, lines.right + o.right, lines.bottom + o.bottom};
}

int gf_textWidth(std::u16string_view text) {
    int width = 0;
    for (char32_t cp : font::gf_decodeUtf16(text))
        width += font::gf_glyph(cp).advance;
    return width;
}

int gf_textLineHeight() {
    return font::gf_lineHeight();
}

bool gf_fontAvailable() {
    return font::gf_available();
}

}  // namespace zeb::ui
