#pragma once
// The small types of the window layer that code outside the window needs without the window
// itself: control ids, the keys of an edit field and its key hook. The window and its controls
// are forward-declared for the code that only holds them (platform/ui/window.h has them).
#include <cstdint>
#include <functional>

namespace zeb::ui {

// Child controls are identified by a 16-bit id (the program uses 0x8000 + n).
using ControlId = std::uint16_t;

enum class ControlKind { CheckBox, Button, Edit };

// A key as it reaches an edit field.
enum class Key { Character, Enter, Backspace, Delete, Left, Right, Home, End, Tab, Escape };

struct KeyPress {
    Key key = Key::Character;
    char16_t character = 0;  // the UTF-16 unit typed, for Key::Character (13 for Key::Enter)
};

// Sees every key of one edit field before the field does. Returns true when it consumed the
// key (the field then does nothing with it); false lets the field edit its text as usual.
using KeyHook = std::function<bool(const KeyPress&)>;

class Window;
class Control;

}  // namespace zeb::ui
