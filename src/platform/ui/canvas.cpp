#include "platform/ui/canvas.h"

#include <cstdlib>

#include "platform/ui/font.h"

namespace zeb::ui {

Canvas::Canvas(Image& image) : image_(&image), clip_(image.bounds()) {}

Canvas::Canvas(Image& image, Rect clip) : image_(&image), clip_(clip.intersected(image.bounds())) {}

void Canvas::fillRect(const Rect& r, Colour c) {
    const Rect area = r.intersected(clip_);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* p =
            image_->data() +
            (static_cast<size_t>(y) * static_cast<size_t>(image_->width()) + static_cast<size_t>(area.left)) * 3;
        for (int x = area.left; x < area.right; ++x, p += 3) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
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
    const int baseline = at.y + font::gf_ascent();
    int penX = at.x;
    for (char32_t cp : font::gf_decodeUtf16(text)) {
        const font::Glyph& g = font::gf_glyph(cp);
        const int left = penX + g.left;
        const int top = baseline - g.top;
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const int a = g.coverage[static_cast<size_t>(y * g.width + x)];
                if (a == 0 || !area.contains(Point{left + x, top + y}))
                    continue;
                const Colour bg = image_->pixel(left + x, top + y);
                auto mix = [a](std::uint8_t from, std::uint8_t to) {
                    return static_cast<std::uint8_t>((from * (255 - a) + to * a + 127) / 255);
                };
                image_->setPixel(left + x, top + y, Colour{mix(bg.r, c.r), mix(bg.g, c.g), mix(bg.b, c.b)});
            }
        }
        penX += g.advance;
    }
    return penX;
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
