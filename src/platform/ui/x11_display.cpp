#include "platform/ui/display.h"

namespace zeb::ui::display {

std::unique_ptr<Display> gf_openX11(const std::string&, Rect, std::u16string_view, InputSink, std::string* error) {
  if (error) *error = "X11 display not available";
  return nullptr;
}

}  // namespace zeb::ui::display
