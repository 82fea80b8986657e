#pragma once

#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_types.h"

// How the child controls look and how an edit field edits its text. Internal to the window
// layer.
namespace zeb::ui::look {

inline constexpr Colour kEditBackground{255, 255, 255};
inline constexpr Colour kFrame{51, 51, 51};
inline constexpr Colour kDisabledFrame{160, 160, 160};
inline constexpr Colour kEditFrame{122, 122, 122};
inline constexpr Colour kButtonFace{225, 225, 225};
inline constexpr Colour kBoxFace{255, 255, 255};
inline constexpr Colour kDisabledFace{240, 240, 240};
inline constexpr Colour kText{0, 0, 0};
inline constexpr Colour kDisabledText{109, 109, 109};

// A copy of one control's state, taken for painting.
struct ControlView {
    ControlKind kind;
    Rect rect;
    std::u16string text;
    bool checked;
    bool enabled;
    bool focused;
    size_t caret;
};

void gf_drawControl(Canvas& canvas, const ControlView& view, Colour editBackground);

// The caret position in an edit field's text nearest to the window's x (a click there).
size_t gf_caretAt(const ControlView& view, int x);

// What an edit field does with a key its hook left to it.
void gf_editKey(std::u16string& text, size_t& caret, const KeyPress& key);

}  // namespace zeb::ui::look
