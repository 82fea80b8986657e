/*
 * Runs a window as an event queue plus one invalid rectangle, both guarded by one mutex. Other
 * threads queue events or change control state; the thread that pumps takes one event at a time
 * and paints only once the queue is empty. A paint goes into a back image, and the painted part is
 * then copied to the front image that snapshots and the real window use. Handlers and key hooks
 * are copied under the lock and called after it is released, so they can call back into the
 * window.
 */
#include "platform/ui/window.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ui/control_look.h"
#include "platform/ui/display.h"

namespace zeb::ui {

namespace {

// One entry of the window's queue: a posted message, a quit, or input from the display or
// from the in-process input calls.
struct Event {
    enum class Type { Message, Quit, MouseDown, MouseUp, Key, Close };
    Type type = Type::Message;
    // `code`, `a` and `b` belong to Message, `quitCode` to Quit, `at` to the two mouse events and
    // `key` to Key; Close uses none of them.
    unsigned code = 0;
    std::uintptr_t a = 0;
    std::intptr_t b = 0;
    int quitCode = 0;
    Point at;
    KeyPress key;
};

// The changeable part of a control, guarded by Impl::mutex. The handle carries the fixed id, kind
// and rectangle, and lives on the heap so that pointers given to callers stay valid.
struct ControlState {
    std::unique_ptr<Control> handle;
    std::u16string text;
    bool checked = false;
    bool enabled = true;
    size_t caret = 0;  // edit fields: caret position in UTF-16 units
    // Stays empty for anything but an edit field, since Control::setKeyHook refuses other kinds.
    KeyHook hook;
};

}  // namespace

struct Window::Impl {
    Window* self = nullptr;
    // After construction only its size matters; `position` says where the window is now.
    const Rect initialRect;
    const Colour background;

    // Everything from here to `back` is guarded by `mutex`. It is held only for short copies,
    // never while a handler runs or while waiting for another thread.
    mutable std::mutex mutex;
    // Signalled when an event is queued or an area may have become invalid; waitForWork sleeps on
    // it.
    std::condition_variable wake;
    std::deque<Event> queue;
    // One rectangle around everything that needs repainting, in drawing-area coordinates; empty
    // means there is nothing to paint.
    Rect dirty;
    std::map<ControlId, ControlState> controls;
    // When set, the id is in `controls`. Controls are not removed while the window lives, so
    // `controls.at` on it cannot throw; code that removes a control would have to clear this and
    // `pressed` first.
    std::optional<ControlId> focus;
    std::u16string caption;
    bool stayOnTop = false;
    Point position;
    Colour editBackground = look::editBackgroundColour;
    std::function<void(Canvas&)> paintHandler;
    std::function<void(ControlId)> commandHandler;
    std::function<void()> closeHandler;
    std::function<void(unsigned, std::uintptr_t, std::intptr_t)> messageHandler;

    // Painted image and the control pressed by the mouse: GUI thread only.
    Image back;
    // Set by a mouse press and cleared by the release, to tell whether both hit the same control.
    std::optional<ControlId> pressed;

    // The last painted image, for snapshots from any thread.
    mutable std::mutex frontMutex;
    Image front;
    // Number of paints so far, guarded by `frontMutex`. It goes to the display with each image, so
    // waitUntilShown can name the paint it waits for.
    std::uint64_t frame = 0;

    // The real window, if any: set before the window is handed out and kept until it is
    // destroyed, so reading the pointer needs no lock.
    std::unique_ptr<display::Display> screen;

    // `front` copies `back`, which is declared earlier and so is already built. A snapshot taken
    // before the first paint therefore shows plain background.
    Impl(const WindowOptions& o)
        : initialRect(o.rect),
          background(o.background),
          caption(o.caption),
          position{o.rect.left, o.rect.top},
          back(o.rect.width(), o.rect.height(), o.background),
          front(back) {}

    Rect bounds() const { return Rect{0, 0, initialRect.width(), initialRect.height()}; }

    // The wake-up is given under the lock: a poster on another thread must be done with the
    // condition variable before the GUI thread can take the message, quit and destroy the window.
    void push(Event e) {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(e));
        wake.notify_all();
    }

    // For methods ending in Locked the caller must hold `mutex`; this one also leaves waking the
    // GUI thread to the caller. Areas merge into one bounding rectangle: (0,0)-(10,10) and
    // (50,50)-(60,60) become (0,0)-(60,60), and the space between is repainted too. A part outside
    // the window is cut off.
    void invalidateLocked(const Rect& area) { dirty = dirty.united(area.intersected(bounds())); }

    void invalidate(const Rect& area) {
        std::lock_guard lock(mutex);
        invalidateLocked(area);
        wake.notify_all();
    }

    // Runs `change` on the control's state under the lock; when it reports a visible change the
    // control is repainted (setting a state a control already has costs no painting).
    template <typename F>
    bool changeControl(ControlId id, F&& change) {
        // `change` runs with the mutex held, so it must not call a window or control method that
        // locks again: the mutex is not recursive.
        std::lock_guard lock(mutex);
        auto it = controls.find(id);
        if (it == controls.end())
            return false;
        if (change(it->second)) {
            invalidateLocked(it->second.handle->rect());
            wake.notify_all();
        }
        // True means that the control exists, not that anything changed.
        return true;
    }

    template <typename T, typename F>
    T readControl(ControlId id, T fallback, F&& read) const {
        // The result is returned by value, so the caller holds a copy taken under the lock.
        std::lock_guard lock(mutex);
        auto it = controls.find(id);
        return it == controls.end() ? fallback : read(it->second);
    }

    Control* create(ControlId id, ControlKind kind, Rect rect, std::u16string_view text, bool checked) {
        Control* made = nullptr;
        {
            std::lock_guard lock(mutex);
            if (controls.count(id))
                return nullptr;
            // This inserts the entry, so the handle must be filled in before the lock is released:
            // hit testing and painting use it without a null check.
            ControlState& s = controls[id];
            s.handle.reset(new Control(*self, id, kind, rect));
            s.text = std::u16string(text);
            s.caret = s.text.size();
            s.checked = checked;
            made = s.handle.get();
            invalidateLocked(rect);
            wake.notify_all();
        }
        return made;
    }

    // The enabled control under a point, if any.
    std::optional<ControlId> hit(Point at) const {
        std::lock_guard lock(mutex);
        // The map is walked in ascending id order, so where enabled controls overlap, the lowest
        // id gets the click. A disabled control is passed over and does not block one beneath it.
        for (const auto& [id, s] : controls)
            if (s.enabled && s.handle->rect().contains(at))
                return id;
        return std::nullopt;
    }

    look::ControlView viewLocked(ControlId id, const ControlState& s) const {
        return look::ControlView{s.handle->kind(), s.handle->rect(), s.text, s.checked,
                                 s.enabled,        focus == id,      s.caret};
    }

    void setFocusLocked(std::optional<ControlId> id) {
        if (focus == id)
            return;
        // Both the control losing the focus and the one gaining it are repainted, since the focus
        // is part of what is drawn; either may be absent.
        for (const auto& old : {focus, id})
            if (old)
                invalidateLocked(controls.at(*old).handle->rect());
        focus = id;
    }

    // ---- Event handling (GUI thread).

    void handle(const Event& e) {
        switch (e.type) {
            case Event::Type::Message: {
                auto handler = copyUnderLock(messageHandler);
                if (handler)
                    handler(e.code, e.a, e.b);
                break;
            }
            case Event::Type::MouseDown: {
                // A press on empty space or on a disabled control leaves this empty, so the
                // release that follows does nothing.
                pressed = hit(e.at);
                if (pressed) {
                    std::lock_guard lock(mutex);
                    ControlState& s = controls.at(*pressed);
                    // An edit field acts on the press: it takes the focus and puts the caret where
                    // the mouse is. The other kinds wait for the release.
                    if (s.handle->kind() == ControlKind::Edit) {
                        s.caret = look::gf_caretAt(viewLocked(*pressed, s), e.at.x);
                        setFocusLocked(*pressed);
                        // Needed even after the focus call, which returns early when the field
                        // already has the focus although the caret may have moved.
                        invalidateLocked(s.handle->rect());
                    }
                }
                break;
            }
            case Event::Type::MouseUp: {
                const std::optional<ControlId> target = hit(e.at);
                const std::optional<ControlId> down = pressed;
                pressed.reset();
                // Pressing on control 5 and releasing on control 6, or on nothing, is no click. A
                // control disabled between press and release is not hit either.
                if (!target || target != down)
                    break;
                const ControlKind kind =
                    readControl(*target, ControlKind::Edit, [](const ControlState& s) { return s.handle->kind(); });
                if (kind == ControlKind::Edit)
                    break;
                auto handler = copyUnderLock(commandHandler);
                if (handler)
                    handler(*target);
                break;
            }
            case Event::Type::Key:
                handleKey(e.key);
                break;
            case Event::Type::Close: {
                auto handler = copyUnderLock(closeHandler);
                if (handler)
                    handler();
                break;
            }
            // step() takes quit events out of the queue itself and does not pass them here.
            case Event::Type::Quit:
                break;
        }
    }

    // Calling a copy rather than the member lets a handler replace itself while it runs, and keeps
    // the lock free during the call.
    template <typename F>
    F copyUnderLock(const F& f) const {
        std::lock_guard lock(mutex);
        return f;
    }

    void handleKey(const KeyPress& key) {
        ControlId id = 0;
        KeyHook hook;
        {
            std::lock_guard lock(mutex);
            // The focus is looked up when the key is handled, not when it was queued, so a key
            // typed before a focus change can go to the new field. Without a focused, enabled edit
            // field the key is dropped.
            if (!focus)
                return;
            const ControlState& s = controls.at(*focus);
            if (!s.enabled || s.handle->kind() != ControlKind::Edit)
                return;
            id = *focus;
            hook = s.hook;
        }
        // The hook runs without the lock and may change the field's text. If it returns false, the
        // edit below applies to the text and caret as they are by then.
        if (hook && hook(key))
            return;
        changeControl(id, [&](ControlState& s) {
            look::gf_editKey(s.text, s.caret, key);
            return true;  // the caret moves even when the text stays
        });
    }

    // ---- Painting (GUI thread).

    void paint(Rect area) {
        // The order matters: background first, then the paint handler, then the controls on top.
        // The canvas is given the invalid area, and only that area is copied to `front` at the
        // end.
        Canvas canvas(back, area);
        canvas.fillRect(area, background);
        auto handler = copyUnderLock(paintHandler);
        if (handler)
            handler(canvas);
        std::vector<look::ControlView> views;
        Colour editColour;
        {
            // The control states are collected in one go under the lock and drawn after it is
            // released, so other threads can change controls while drawing goes on.
            std::lock_guard lock(mutex);
            editColour = editBackground;
            for (const auto& [id, s] : controls) {
                if (!s.handle->rect().intersected(area).empty())
                    views.push_back(viewLocked(id, s));
            }
        }
        for (const auto& v : views)
            look::gf_drawControl(canvas, v, editColour);
        // The display gets the image under this lock, so the pixels and the frame number it is
        // handed belong together.
        std::lock_guard lock(frontMutex);
        front.copyArea(back, area);
        ++frame;
        if (screen)
            screen->present(front, area, frame);
    }

    // One pass: the next event, else the next paint. False when there was nothing to do; sets
    // *quit when a quit message was taken.
    bool step(std::optional<int>* quit) {
        std::unique_lock lock(mutex);
        // Events go before painting, so a burst of changes ends in one paint of the merged area
        // instead of one paint per change.
        if (!queue.empty()) {
            Event e = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            if (e.type == Event::Type::Quit) {
                *quit = e.quitCode;
                return true;
            }
            handle(e);
            return true;
        }
        if (!dirty.empty()) {
            const Rect area = dirty;
            // Cleared before painting starts: whatever is invalidated during the paint is kept for
            // the next pass, where clearing afterwards would lose it.
            dirty = Rect{};
            lock.unlock();
            paint(area);
            return true;
        }
        return false;
    }

    // Waits for an event or an invalid area, at most until `until` when given.
    void waitForWork(std::optional<std::chrono::steady_clock::time_point> until) {
        std::unique_lock lock(mutex);
        // Checked under the lock before sleeping and after each wake-up, so work that arrived
        // before the wait is not missed and a spurious wake-up does not end it.
        auto ready = [&] { return !queue.empty() || !dirty.empty(); };
        if (until)
            wake.wait_until(lock, *until, ready);
        else
            wake.wait(lock, ready);
    }
};

// ---- Control

void Control::setText(std::u16string_view text) {
    // A Control keeps no text or flags of its own. These methods go through the window by id and
    // so follow the same locking and repaint rules as the window's setters.
    window_.setText(id_, text);
}
std::u16string Control::text() const {
    return window_.text(id_);
}
void Control::setChecked(bool checked) {
    window_.setChecked(id_, checked);
}
bool Control::isChecked() const {
    return window_.isChecked(id_);
}
void Control::setEnabled(bool enabled) {
    window_.setEnabled(id_, enabled);
}
bool Control::isEnabled() const {
    return window_.isEnabled(id_);
}

KeyHook Control::setKeyHook(KeyHook hook) {
    KeyHook previous;
    // For other kinds the given hook is discarded and an empty one is returned.
    if (kind_ != ControlKind::Edit)
        return previous;
    window_.impl_->changeControl(id_, [&](ControlState& s) {
        previous = std::move(s.hook);
        s.hook = std::move(hook);
        // A hook is not visible, so no repaint is needed. A key being handled on the GUI thread
        // may already have copied the old hook, which can then still run shortly after this
        // returns.
        return false;
    });
    return previous;
}

// ---- Window

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    // Impl is built before its Window, so the back pointer can only be set here; creating controls
    // needs it for their window reference.
    impl_->self = this;
}

Window::~Window() {
    // Stop the display's thread first: it calls back into the window.
    impl_->screen.reset();
}

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    if (options.rect.empty()) {
        if (error)
            *error = "the window has no size";
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window(std::make_unique<Impl>(options)));
    Impl* impl = window->impl_.get();
    // Headless never opens a display, and Automatic tries only when a display name is given or
    // DISPLAY is set.
    const bool wanted =
        options.display == DisplayMode::X11 || (options.display == DisplayMode::Automatic &&
                                                (!options.displayName.empty() || std::getenv("DISPLAY") != nullptr));
    if (wanted) {
        display::InputSink sink;
        // The callbacks hold a plain pointer to Impl, which stays valid because the destructor
        // closes the display before Impl goes. They only queue events, so no handler runs on the
        // display's thread.
        sink.mouse = [impl](Point at, bool down) {
            Event e;
            e.type = down ? Event::Type::MouseDown : Event::Type::MouseUp;
            e.at = at;
            impl->push(e);
        };
        sink.key = [impl](KeyPress key) {
            Event e;
            e.type = Event::Type::Key;
            e.key = key;
            impl->push(e);
        };
        sink.close = [impl] {
            Event e;
            e.type = Event::Type::Close;
            impl->push(e);
        };
        // A move skips the queue and is stored directly, so rect() is up to date even while the
        // GUI thread is busy.
        sink.moved = [impl](Point at) {
            std::lock_guard lock(impl->mutex);
            impl->position = at;
        };
        std::string why;
        auto screen = display::gf_openX11(options.displayName, options.rect, options.caption, sink, &why);
        if (!screen) {
            if (error)
                *error = why;
            // Only a required display makes this fatal. In Automatic mode creation goes on with
            // `screen` null and the reason left in *error.
            if (options.display == DisplayMode::X11)
                return nullptr;
        }
        impl->screen = std::move(screen);
    }
    // Makes the first pump paint the whole window.
    window->invalidateAll();
    return window;
}

void Window::setPaintHandler(std::function<void(Canvas&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->paintHandler = std::move(handler);
}

void Window::setCommandHandler(std::function<void(ControlId)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->commandHandler = std::move(handler);
}

void Window::setCloseHandler(std::function<void()> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->closeHandler = std::move(handler);
}

void Window::setMessageHandler(std::function<void(unsigned, std::uintptr_t, std::intptr_t)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->messageHandler = std::move(handler);
}

void Window::setCaption(std::u16string_view caption) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->caption = std::u16string(caption);
    }
    // Called after the lock is released, because the display's move callback takes the same mutex.
    if (impl_->screen)
        impl_->screen->setCaption(caption);
}

std::u16string Window::caption() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->caption;
}

void Window::setStayOnTop(bool onTop) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stayOnTop = onTop;
    }
    if (impl_->screen)
        impl_->screen->setStayOnTop(onTop);
}

bool Window::stayOnTop() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stayOnTop;
}

Rect Window::rect() const {
    // The position is the current one, while the size is the one given at creation.
    std::lock_guard lock(impl_->mutex);
    return Rect::fromSize(impl_->position.x, impl_->position.y, impl_->initialRect.width(),
                          impl_->initialRect.height());
}

void Window::move(Point topLeft) {
    {
        // Stored before the display is asked to move, so that a position it reports back
        // afterwards is not overwritten by the requested one.
        std::lock_guard lock(impl_->mutex);
        impl_->position = topLeft;
    }
    if (impl_->screen)
        impl_->screen->move(topLeft);
}

int Window::width() const {
    return impl_->initialRect.width();
}
int Window::height() const {
    return impl_->initialRect.height();
}

bool Window::hasDisplay() const {
    return impl_->screen != nullptr;
}

void Window::setEditBackground(Colour colour) {
    std::lock_guard lock(impl_->mutex);
    impl_->editBackground = colour;
    // Only edit fields use this colour, so the rest of the window is not invalidated.
    for (const auto& [id, s] : impl_->controls)
        if (s.handle->kind() == ControlKind::Edit)
            impl_->invalidateLocked(s.handle->rect());
    impl_->wake.notify_all();
}

Control* Window::createCheckBox(ControlId id, Rect rect, bool checked) {
    return impl_->create(id, ControlKind::CheckBox, rect, u"", checked);
}

Control* Window::createButton(ControlId id, Rect rect, std::u16string_view caption) {
    return impl_->create(id, ControlKind::Button, rect, caption, false);
}

Control* Window::createEdit(ControlId id, Rect rect) {
    return impl_->create(id, ControlKind::Edit, rect, u"", false);
}

Control* Window::control(ControlId id) const {
    return impl_->readControl(id, static_cast<Control*>(nullptr), [](const ControlState& s) { return s.handle.get(); });
}

bool Window::setText(ControlId id, std::u16string_view text) {
    return impl_->changeControl(id, [&](ControlState& s) {
        // Compared before the assignment overwrites the old state. The caret counts as visible:
        // setting "abc" again while the caret is at 1 moves it to 3 and repaints, but with the
        // caret already at 3 nothing is repainted.
        const bool changed = s.text != text || s.caret != text.size();
        s.text = std::u16string(text);
        s.caret = s.text.size();
        return changed;
    });
}

std::u16string Window::text(ControlId id) const {
    return impl_->readControl(id, std::u16string(), [](const ControlState& s) { return s.text; });
}

bool Window::setChecked(ControlId id, bool checked) {
    // std::exchange returns the old value, so the comparison is true only for a real change: false
    // to true repaints, true to true does not.
    return impl_->changeControl(id, [&](ControlState& s) { return std::exchange(s.checked, checked) != checked; });
}

bool Window::isChecked(ControlId id) const {
    return impl_->readControl(id, false, [](const ControlState& s) { return s.checked; });
}

bool Window::setEnabled(ControlId id, bool enabled) {
    // Disabling the focused edit field leaves the focus on it; handleKey drops its keys until it
    // is enabled again.
    return impl_->changeControl(id, [&](ControlState& s) { return std::exchange(s.enabled, enabled) != enabled; });
}

bool Window::isEnabled(ControlId id) const {
    return impl_->readControl(id, false, [](const ControlState& s) { return s.enabled; });
}

std::optional<ControlId> Window::focus() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->focus;
}

bool Window::setFocus(ControlId id) {
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->controls.find(id);
        if (it == impl_->controls.end() || !it->second.enabled || it->second.handle->kind() != ControlKind::Edit)
            return false;
        impl_->setFocusLocked(id);
        impl_->wake.notify_all();
    }
    return true;
}

void Window::post(unsigned code, std::uintptr_t a, std::intptr_t b) {
    Event e;
    e.type = Event::Type::Message;
    e.code = code;
    e.a = a;
    e.b = b;
    impl_->push(e);
}

void Window::postQuit(int code) {
    Event e;
    e.type = Event::Type::Quit;
    e.quitCode = code;
    impl_->push(e);
}

void Window::invalidate(const Rect& area) {
    impl_->invalidate(area);
}
void Window::invalidateAll() {
    impl_->invalidate(impl_->bounds());
}

int Window::runMessageLoop() {
    for (;;) {
        if (auto quit = pumpUntilIdle())
            return *quit;
        // Returns at once if work arrived after the pump went idle, so nothing is left lying in
        // the queue.
        impl_->waitForWork(std::nullopt);
    }
}

std::optional<int> Window::pumpUntilIdle() {
    std::optional<int> quit;
    // Ends when a pass finds nothing to do or takes a quit. Quit events come before painting, so
    // an area still invalid at that point stays unpainted. A handler that posts a new message each
    // time it runs keeps this loop going.
    while (!quit && impl_->step(&quit)) {
    }
    return quit;
}

bool Window::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A quit message is used up here and its code is dropped; only the fact that it came is
        // kept.
        const bool quit = pumpUntilIdle().has_value();
        // Asked before the quit and timeout checks, so success in the last pass still counts, and
        // a zero timeout still gets one full pass.
        if (done())
            return true;
        if (quit || std::chrono::steady_clock::now() >= until)
            return false;
        // Waits 20 ms at most, because `done` may depend on something that does not wake the
        // window and has to be asked again regularly.
        impl_->waitForWork(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    }
}

void Window::click(Point at) {
    Event e;
    e.type = Event::Type::MouseDown;
    e.at = at;
    // The queue gets its own copy, so the same event can be reused for the release. The two are
    // pushed separately, and an event from another thread may land between them.
    impl_->push(e);
    e.type = Event::Type::MouseUp;
    impl_->push(e);
}

bool Window::clickControl(ControlId id) {
    Control* c = control(id);
    if (!c)
        return false;
    // Goes through normal hit testing, so a disabled control ignores the click, and an enabled one
    // with a lower id covering the centre takes it. The result is true in both cases.
    click(c->rect().centre());
    return true;
}

void Window::typeText(std::u16string_view text) {
    for (char16_t ch : text) {
        Event e;
        e.type = Event::Type::Key;
        // A carriage return (13) becomes Enter; a line feed (10) is sent as an ordinary character.
        // A character outside the basic plane arrives as two key events, one for each surrogate.
        e.key = ch == 13 ? KeyPress{Key::Enter, 13} : KeyPress{Key::Character, ch};
        impl_->push(e);
    }
}

void Window::pressKey(Key key) {
    Event e;
    e.type = Event::Type::Key;
    e.key = KeyPress{key, key == Key::Enter ? char16_t{13} : char16_t{0}};
    impl_->push(e);
}

void Window::requestClose() {
    Event e;
    e.type = Event::Type::Close;
    impl_->push(e);
}

Image Window::snapshot() const {
    // A paint that has finished drawing waits here until the copy is made, so the snapshot never
    // mixes two paints.
    std::lock_guard lock(impl_->frontMutex);
    return impl_->front;
}

bool Window::writePng(const std::filesystem::path& path, std::string* error) const {
    // Works on a copy, so the lock is not held while the file is encoded and written.
    return gf_writePng(snapshot(), path, error);
}

bool Window::waitUntilShown(std::chrono::milliseconds timeout) const {
    if (!impl_->screen)
        return true;
    std::uint64_t frame = 0;
    {
        // Held only to read the number. Keeping it during the wait would block the GUI thread from
        // presenting its next paint.
        std::lock_guard lock(impl_->frontMutex);
        frame = impl_->frame;
    }
    return impl_->screen->waitUntilShown(frame, timeout);
}

}  // namespace zeb::ui
