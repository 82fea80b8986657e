#pragma once
// Writing a setting's value back into its edit field in the main window. Callable from any
// thread; never waits for the window's thread. Nothing happens before the field exists.
#include <cstdint>

#include "base/parameters.h"

namespace zeb {

// The int value, formatted "{}".
void gf_refreshIntEdit(GuiNumParameter<int>& field);
// The float value as gf_hoursText gives it ("10.5", "24").
void gf_refreshFloatEdit(GuiNumParameter<float>& field);
// The text value.
void gf_refreshStringEdit(GuiStringParameter& field);
// An empty text (the settings area is not repainted).
void gf_clearEdit(std::uint16_t controlId);

}  // namespace zeb
