/*
 * Paints check boxes, buttons and edit fields from a snapshot of their state, and holds the caret
 * and key handling of edit fields. Painting picks a routine by control kind; each one fills the
 * background, then draws the frame and the content over it. Painting an edit field and finding the
 * caret for a click share one layout calculation, so a click is measured against the same scroll
 * offset as the painted text. Key handling works on the text and caret alone and draws nothing.
 */
#include "platform/ui/control_look.h"

#include <algorithm>
#include <array>

namespace zeb::ui::look {
namespace {

void lf_drawCheckBox(Canvas& canvas, const ControlView& v) {
    // The fill covers the edge pixels too, so the frame has to come after it.
    canvas.fillRect(v.rect, v.enabled ? boxFace : disabledFace);
    canvas.frameRect(v.rect, v.enabled ? frameColour : disabledFrameColour);
    if (!v.checked)
        return;
    // A tick two pixels thick, scaled to the box.
    const int l = v.rect.left, t = v.rect.top, w = v.rect.width(), h = v.rect.height();
    const Colour c = v.enabled ? textColour : disabledTextColour;
    for (int d = 0; d < 2; ++d) {
        // A 13 by 13 box at (0, 0) gives (2, 6), (5, 9) and (11, 2) for the first pass. The end
        // point lies one pixel further out because polyline leaves its last point undrawn.
        const std::array<Point, 3> tick{Point{l + w / 5, t + h / 2 + d}, Point{l + w * 2 / 5, t + h * 3 / 4 + d},
                                        Point{l + w * 4 / 5 + 1, t + h / 4 + d - 1}};
        canvas.polyline(tick, c);
    }
}

void lf_drawButton(Canvas& canvas, const ControlView& v) {
    canvas.fillRect(v.rect, buttonFace);
    canvas.frameRect(v.rect, v.enabled ? frameColour : disabledFrameColour);
    // Text wider than the button makes this offset negative, so it starts left of the button;
    // `inner` then cuts it off and keeps the frame intact.
    const int x = v.rect.left + (v.rect.width() - gf_textWidth(v.text)) / 2;
    const int y = v.rect.top + (v.rect.height() - gf_textLineHeight()) / 2;
    const Rect inner{v.rect.left + 1, v.rect.top + 1, v.rect.right - 1, v.rect.bottom - 1};
    canvas.drawText(Point{x, y}, v.text, v.enabled ? textColour : disabledTextColour, inner);
}

// Where an edit field's text goes: the area inside its frame, the x of the text's start (the
// text scrolls left just enough to keep a shown caret inside), and the caret's offset from it.
struct EditLayout {
    Rect inner;
    int textX;
    int caretX;
    bool caretShown;
};

EditLayout lf_editLayout(const ControlView& v) {
    EditLayout l;
    l.inner = Rect{v.rect.left + 2, v.rect.top + 1, v.rect.right - 2, v.rect.bottom - 1};
    l.caretShown = v.focused && v.enabled;
    const size_t caret = std::min(v.caret, v.text.size());
    l.caretX = gf_textWidth(std::u16string_view(v.text).substr(0, caret));
    // The 2 leaves room for the one-pixel caret inside the right edge. With an inner width of 96
    // and caretX 120 the shift is 26, which puts the caret 94 pixels from the inner left edge.
    const int shift = l.caretShown ? std::max(0, l.caretX - (l.inner.width() - 2)) : 0;
    l.textX = l.inner.left - shift;
    return l;
}

void lf_drawEdit(Canvas& canvas, const ControlView& v, Colour background) {
    canvas.fillRect(v.rect, background);
    canvas.frameRect(v.rect, editFrameColour);
    const EditLayout l = lf_editLayout(v);
    const int y = v.rect.top + (v.rect.height() - gf_textLineHeight()) / 2;
    canvas.drawText(Point{l.textX, y}, v.text, v.enabled ? textColour : disabledTextColour, l.inner);
    // Drawn after the text to stay on top of it. This fill is not limited to `inner`; the layout's
    // scrolling keeps it from running off to the right.
    if (l.caretShown)
        canvas.fillRect(Rect{l.textX + l.caretX, l.inner.top + 1, l.textX + l.caretX + 1, l.inner.bottom - 1},
                        textColour);
}

}  // namespace

void gf_drawControl(Canvas& canvas, const ControlView& view, Colour editBackground) {
    switch (view.kind) {
        case ControlKind::CheckBox:
            lf_drawCheckBox(canvas, view);
            break;
        case ControlKind::Button:
            lf_drawButton(canvas, view);
            break;
        case ControlKind::Edit:
            lf_drawEdit(canvas, view, editBackground);
            break;
    }
}

// The view must hold the caret and focus as last painted, since they decide the scroll offset.
size_t gf_caretAt(const ControlView& view, int x) {
    const EditLayout l = lf_editLayout(view);
    // The caret goes to the character boundary nearest to x.
    int left = l.textX;
    for (size_t i = 0; i < view.text.size(); ++i) {
        const int width = gf_textWidth(std::u16string_view(view.text).substr(i, 1));
        // A character 7 pixels wide starting at 10 takes x up to 13 as before it; from 14 on the
        // search moves to the next one.
        if (x < left + (width + 1) / 2)
            return i;
        left += width;
    }
    return view.text.size();
}

void gf_editKey(std::u16string& text, size_t& caret, const KeyPress& key) {
    // A caret beyond the text would make the insert below throw.
    caret = std::min(caret, text.size());
    switch (key.key) {
        case Key::Character:
            // Control characters other than those with keys of their own are ignored.
            if (key.character >= 0x20 && key.character != 0x7F)
                text.insert(caret++, 1, key.character);
            break;
        case Key::Backspace:
            if (caret > 0)
                text.erase(--caret, 1);
            break;
        case Key::Delete:
            if (caret < text.size())
                text.erase(caret, 1);
            break;
        case Key::Left:
            if (caret > 0)
                --caret;
            break;
        case Key::Right:
            if (caret < text.size())
                ++caret;
            break;
        case Key::Home:
            caret = 0;
            break;
        case Key::End:
            caret = text.size();
            break;
        case Key::Enter:
        case Key::Tab:
        case Key::Escape:
            break;  // a single-line field has no use for these
    }
}

}  // namespace zeb::ui::look
