#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_types.h"

// What the window needs of a real display: show the painted image, pass the user's input back.
// Internal to the window layer.
namespace zeb::ui::display {

// Where the display delivers input; called on the display's own thread.
struct InputSink {
    std::function<void(Point at, bool pressed)> mouse;  // left button, drawing-area coordinates
    std::function<void(KeyPress)> key;
    std::function<void()> close;               // the window's close button
    std::function<void(Point topLeft)> moved;  // the window's new screen position
};

class Display {
  public:
    virtual ~Display() = default;
    // Shows `area` of the painted image; `frame` numbers the paints. Never waits for the
    // display's thread.
    virtual void present(const Image& image, Rect area, std::uint64_t frame) = 0;
    virtual void setCaption(std::u16string_view caption) = 0;
    virtual void setStayOnTop(bool onTop) = 0;
    virtual void move(Point topLeft) = 0;
    // Waits until the frame numbered `frame` (or a later one) is on the screen.
    virtual bool waitUntilShown(std::uint64_t frame, std::chrono::milliseconds timeout) = 0;
};

// Opens a window on the X display `name` (empty: DISPLAY). Null when that fails, with *error.
std::unique_ptr<Display> gf_openX11(const std::string& name, Rect rect, std::u16string_view caption, InputSink sink,
                                    std::string* error);

}  // namespace zeb::ui::display
