#pragma once

#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_types.h"

// How the child controls look and how an edit field edits its text. Internal to the window
// layer.
namespace zeb::ui::look {

inline constexpr Colour editBackgroundColour{255, 255, 255};
inline constexpr Colour frameColour{51, 51, 51};
inline constexpr Colour disabledFrameColour{160, 160, 160};
inline constexpr Colour editFrameColour{122, 122, 122};
inline constexpr Colour buttonFace{225, 225, 225};
inline constexpr Colour boxFace{255, 255, 255};
inline constexpr Colour disabledFace{240, 240, 240};
inline constexpr Colour textColour{0, 0, 0};
inline constexpr Colour disabledTextColour{109, 109, 109};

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
