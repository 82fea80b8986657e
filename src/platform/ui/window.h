#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_types.h"

namespace zeb::ui {

// The program's window system: one top-level window with child controls, a message queue and
// painting into an RGB image. With a display (an X server named by DISPLAY) the image is shown
// in a real window and the server's clicks and keys come back through the same queue as the
// in-process input below; without one the window runs headless and behaves the same. Control
// ids, keys and the key hook are in platform/ui/ui_types.h.

// Application messages posted to the window's queue carry a code of their own choice; codes
// from appMessageBase upwards are free for the program.
inline constexpr unsigned appMessageBase = 0x8000;

enum class DisplayMode {
    Automatic,  // a real window when DISPLAY is set and the server answers, else headless
    Headless,   // never a real window
    X11,        // a real window or nothing: creation fails without a display
};

struct WindowOptions {
    std::u16string caption;
    Rect rect = Rect::fromSize(0, 0, 880, 516);  // screen position and size of the drawing area
    Colour background{0, 0, 0};                  // erases every repainted area before painting
    DisplayMode display = DisplayMode::Automatic;
    std::string displayName;  // X display to use; empty: the DISPLAY environment variable
};

class Window;

// One child control. The Window owns it; the pointer stays valid as long as the window.
// Every method may be called from any thread and never waits for the GUI thread: a change is
// stored at once and repainted at the GUI thread's next paint.
class Control {
  public:
    ControlId id() const { return id_; }
    ControlKind kind() const { return kind_; }
    Rect rect() const { return rect_; }

    void setText(std::u16string_view text);
    std::u16string text() const;
    // Sets or clears a check box's mark (a click never changes it by itself).
    void setChecked(bool checked);
    bool isChecked() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // Installs the key hook of an edit field (ignored for other kinds); returns the previous one.
    KeyHook setKeyHook(KeyHook hook);

  private:
    friend class Window;
    Control(Window& window, ControlId id, ControlKind kind, Rect rect)
        : window_(window), id_(id), kind_(kind), rect_(rect) {}
    Window& window_;
    ControlId id_;
    ControlKind kind_;
    Rect rect_;
};

class Window {
  public:
    struct Impl;

    // Creates the window (shown at once when there is a display). Returns null when a real
    // window was required and cannot be made; *error then says why. When DisplayMode::Automatic
    // falls back to headless, the window is returned and *error says why no display was used.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- Handlers: set them before the loop runs. They run on the GUI thread (the thread that
    // runs runMessageLoop or pumpUntilIdle), never under a lock of the window, so they may call
    // any method of the window or its controls.
    // Paints the invalid area; the canvas's clip says which. The area has been filled with the
    // background colour; the controls are drawn over it afterwards.
    void setPaintHandler(std::function<void(Canvas&)> handler);
    // A click on an enabled check box or push button.
    void setCommandHandler(std::function<void(ControlId)> handler);
    // The window's close button (or requestClose). The window stays; the handler decides.
    void setCloseHandler(std::function<void()> handler);
    // A message posted with post().
    void setMessageHandler(std::function<void(unsigned code, std::uintptr_t a, std::intptr_t b)> handler);

    // ---- The window itself (any thread).
    void setCaption(std::u16string_view caption);
    std::u16string caption() const;
    void setStayOnTop(bool onTop);
    bool stayOnTop() const;
    // The window's rectangle on the screen: its left-top corner is that of the frame a window
    // manager draws around a real window (the position to save and to open at again), its size
    // that of the drawing area. Follows the user's moves of a real window.
    Rect rect() const;
    // Moves the window's left-top corner on the screen.
    void move(Point topLeft);
    // Size of the drawing area (the client area).
    int width() const;
    int height() const;
    // Whether the image is shown in a real window.
    bool hasDisplay() const;
    // Background colour of the edit fields (white unless set).
    void setEditBackground(Colour colour);

    // ---- Controls (any thread; usually created on the GUI thread before the loop runs).
    // Each returns null when the id is already taken. Check boxes and edit fields start
    // enabled, empty and unchecked; the caller sets the state it wants.
    Control* createCheckBox(ControlId id, Rect rect, bool checked = false);
    Control* createButton(ControlId id, Rect rect, std::u16string_view caption);
    Control* createEdit(ControlId id, Rect rect);
    // The control with this id, or null.
    Control* control(ControlId id) const;

    // By id, for code that only knows the id (any thread). The setters return false and the
    // getters an empty or false result when no control has the id.
    bool setText(ControlId id, std::u16string_view text);
    std::u16string text(ControlId id) const;
    bool setChecked(ControlId id, bool checked);
    bool isChecked(ControlId id) const;
    bool setEnabled(ControlId id, bool enabled);
    bool isEnabled(ControlId id) const;

    // The edit field that receives typed keys, if any.
    std::optional<ControlId> focus() const;
    // Gives an edit field the focus (false when it is not an enabled edit field).
    bool setFocus(ControlId id);

    // ---- The queue (any thread; none of these waits for the GUI thread).
    void post(unsigned code, std::uintptr_t a = 0, std::intptr_t b = 0);
    // Ends the message loop with this code once the messages posted before it are handled.
    void postQuit(int code);
    // Marks an area for repainting (clipped to the window); painted when the queue is empty.
    void invalidate(const Rect& area);
    void invalidateAll();

    // Runs the loop on the calling thread (which becomes the GUI thread) until a quit message
    // arrives; returns its code. Paints whenever the queue is empty and an area is invalid.
    int runMessageLoop();
    // Handles everything queued, and paints, until nothing is left; returns the quit code when
    // a quit message was reached (the messages after it stay queued). For tests and for
    // callers that drive the window themselves.
    std::optional<int> pumpUntilIdle();
    // Like pumpUntilIdle, but goes on waiting for input until `timeout` has passed or `done`
    // returns true (checked after every pass); returns whether `done` became true.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // ---- Input, as the display would deliver it (any thread; handled by the GUI thread).
    // A mouse click (press and release) at a point of the drawing area.
    void click(Point at);
    // A click at the centre of a control; false when no control has the id.
    bool clickControl(ControlId id);
    // Typing: each UTF-16 unit as a Key::Character to the focused edit field.
    void typeText(std::u16string_view text);
    void pressKey(Key key);
    // The window's close button.
    void requestClose();

    // ---- The image.
    // A copy of the image as last painted (any thread). Call pumpUntilIdle first to see the
    // latest changes.
    Image snapshot() const;
    bool writePng(const std::filesystem::path& path, std::string* error = nullptr) const;
    // With a display: waits until the real window shows the last painted image (true), or
    // `timeout` passed (false). Without one: true at once.
    bool waitUntilShown(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  private:
    explicit Window(std::unique_ptr<Impl> impl);
    friend class Control;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zeb::ui
