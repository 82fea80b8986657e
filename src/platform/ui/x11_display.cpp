// Our own headers first: Xlib's macros (KeyPress among them) must not reach them.
// clang-format off
#include "platform/ui/display.h"
// clang-format on

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Xlib defines KeyPress as a macro, which would also rewrite the KeyPress type from display.h. Its
// value is kept here so that handle() can still name the event after the #undef.
constexpr int xKeyPressEvent = KeyPress;
}
#undef KeyPress

// The real window on an X server. One thread of its own makes every Xlib call: it creates the
// window, puts the painted image on it, and turns the server's events into input for the
// window's queue. The GUI thread only hands it images and requests under a mutex and wakes it
// through a pipe, so neither thread ever waits for the other.

namespace zeb::ui::display {
namespace {

// Xlib's default error handler ends the process; a failed request is not worth that. (A lost
// connection to the server still ends it, as it does for every X client.)
int lf_ignoreXError(::Display*, XErrorEvent*) {
    // Xlib ignores the value an error handler returns, so 0 has no meaning of its own.
    return 0;
}

// Turns UTF-16 into UTF-8 for the window title. A valid surrogate pair becomes one code point, and
// a surrogate without its partner becomes U+FFFD, so the result is well-formed for whatever text
// comes in.
std::string lf_utf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The bound on i + 1 comes before the read of the second unit, so a high surrogate at the
        // end of the text falls through to U+FFFD. The pair D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600, and ++i consumes its second half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Shift and width of one colour mask of the visual.
struct Channel {
    int shift = 0;
    int bits = 0;
    explicit Channel(unsigned long mask) {
        // A zero mask must leave here, because the loop below would never find a set bit to stop
        // at. Both fields stay 0, and place() then gives 0 for every value.
        if (!mask)
            return;
        // The low zero bits give the shift, then the run of ones gives the width: 0xF800 yields
        // shift 11 and bits 5.
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    unsigned long place(std::uint8_t v) const {
        // Scales the 8-bit value to the width of the channel, keeping its high bits when the
        // channel is narrower. With 5 bits, 255 >> 3 is 31, and with 10 bits, 255 << 2 is 1020.
        const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(v) << (bits - 8) : v >> (8 - bits);
        return scaled << shift;
    }
};

// Each 8-bit value of one channel placed in the visual's pixel value.
using ChannelTable = std::array<std::uint32_t, 256>;

// Works out the 256 results once per channel, so that converting a pixel costs three lookups and
// two ORs instead of shifts that depend on the mask.
ChannelTable lf_channelTable(unsigned long mask) {
    const Channel channel(mask);
    ChannelTable table{};
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = static_cast<std::uint32_t>(channel.place(static_cast<std::uint8_t>(v)));
    return table;
}

// Translates a key event into the program's own key, or nullopt when it types nothing, as for a
// lone Shift. Editing keys are matched by symbol first, and what remains is tried as a character.
std::optional<KeyPress> lf_keyPress(XKeyEvent* event) {
    char buffer[16];
    KeySym sym = NoSymbol;
    // XLookupString applies Shift and Num Lock, so a keypad key arrives either as a movement
    // symbol such as XK_KP_Left or as a digit. The buffer is not null-terminated; n is its length.
    const int n = XLookupString(event, buffer, sizeof buffer, &sym, nullptr);
    switch (sym) {
        case XK_Return:
        case XK_KP_Enter:
            return KeyPress{Key::Enter, 13};
        case XK_BackSpace:
            return KeyPress{Key::Backspace, 0};
        case XK_Delete:
        case XK_KP_Delete:
            return KeyPress{Key::Delete, 0};
        case XK_Left:
        case XK_KP_Left:
            return KeyPress{Key::Left, 0};
        case XK_Right:
        case XK_KP_Right:
            return KeyPress{Key::Right, 0};
        case XK_Home:
        case XK_KP_Home:
            return KeyPress{Key::Home, 0};
        case XK_End:
        case XK_KP_End:
            return KeyPress{Key::End, 0};
        case XK_Tab:
            return KeyPress{Key::Tab, 0};
        case XK_Escape:
            return KeyPress{Key::Escape, 0};
        default:
            break;
    }
    char32_t c = 0;
    // The order of the tests matters: the symbol itself is preferred, and the looked-up byte is
    // the last resort. Symbols of the form 0x01000000 + code point carry Unicode directly, so
    // 0x010020AC is U+20AC. A keypad 5 has a symbol outside both ranges and gets its '5' from the
    // buffer, while control characters below 0x20 are left out there.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        c = static_cast<char32_t>(sym);  // Latin-1 key symbols are their own code points
    else if ((sym & 0xFF000000) == 0x01000000)
        c = static_cast<char32_t>(sym & 0x00FFFFFF);
    else if (n == 1 && static_cast<unsigned char>(buffer[0]) >= 0x20)
        c = static_cast<unsigned char>(buffer[0]);
    if (c == 0 || c > 0xFFFF)
        return std::nullopt;  // beyond one UTF-16 unit: not typed
    return KeyPress{Key::Character, static_cast<char16_t>(c)};
}

class X11Display final : public Display {
  public:
    // Both images get the size of the window, which stays fixed for the life of the object.
    // captionChanged_ starts true so that the first round of work() sets the title without a call
    // to setCaption().
    X11Display(Rect rect, std::u16string caption, InputSink sink)
        : rect_(rect),
          sink_(std::move(sink)),
          pending_(rect.width(), rect.height()),
          caption_(std::move(caption)),
          captionChanged_(true),
          taken_(rect.width(), rect.height()) {}

    // Stops and joins the thread before anything it uses goes away. As it joins, it must not run
    // on the display's own thread, for example from inside a sink callback.
    ~X11Display() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wakeThread();
        if (thread_.joinable())
            thread_.join();
        // The pipe is closed after the join, since until then the thread may still be polling or
        // reading it.
        for (int fd : pipe_)
            if (fd >= 0)
                close(fd);
    }

    // Blocks until the thread has either opened the window or failed, so that the caller learns
    // the outcome at once. To be called once, before the other methods are of use. On failure the
    // thread has already ended or is about to, and is joined here.
    bool start(const std::string& name, std::string* error) {
        // The pipe has to exist before the thread, which polls it. O_NONBLOCK serves both ends: a
        // write to a full pipe cannot hold up the GUI thread, and the draining loop ends once the
        // pipe is empty.
        if (pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
            if (error)
                *error = "cannot create the wake pipe";
            return false;
        }
        std::promise<std::string> opened;
        auto result = opened.get_future();
        // The name is copied and the promise moved into the lambda, so the thread owns both. It
        // keeps a plain pointer to this object, which therefore has to outlive it.
        thread_ = std::thread([this, name, opened = std::move(opened)]() mutable { run(name, opened); });
        const std::string why = result.get();
        if (why.empty())
            return true;
        if (error)
            *error = why;
        thread_.join();
        return false;
    }

    // Calls that come faster than the thread can show them are merged: the areas are united and
    // the last frame number wins. After frames 7 and 8 are taken together, shownFrame_ becomes 8,
    // which also satisfies a wait for 7.
    void present(const Image& image, Rect area, std::uint64_t frame) override {
        {
            std::lock_guard lock(mutex_);
            pending_.copyArea(image, area);
            pendingArea_ = pendingArea_.united(area);
            pendingFrame_ = frame;
        }
        // Woken after the lock is released, so the thread does not run straight into a held mutex.
        // The state is written before the wake byte, so whoever reads the byte also finds the
        // request.
        wakeThread();
    }

    void setCaption(std::u16string_view caption) override {
        {
            std::lock_guard lock(mutex_);
            caption_ = std::u16string(caption);
            captionChanged_ = true;
        }
        wakeThread();
    }

    void setStayOnTop(bool onTop) override {
        {
            std::lock_guard lock(mutex_);
            onTop_ = onTop;
        }
        wakeThread();
    }

    void move(Point topLeft) override {
        {
            std::lock_guard lock(mutex_);
            // A later move replaces one not yet carried out; intermediate positions are skipped.
            moveTo_ = topLeft;
        }
        wakeThread();
    }

    bool waitUntilShown(std::uint64_t frame, std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        // The frame is tested again after the wait because stop_ also satisfies the predicate, and
        // stopping does not mean that the frame was shown.
        return shown_.wait_for(lock, timeout, [&] { return shownFrame_ >= frame || stop_; }) && shownFrame_ >= frame;
    }

  private:
    void wakeThread() {
        const char byte = 1;
        if (pipe_[1] >= 0)
            (void)!write(pipe_[1], &byte, 1);  // a full pipe already wakes it
    }

    // ---- Everything below runs on the display's thread.

    void run(const std::string& name, std::promise<std::string>& opened) {
        if (std::string why = open(name); !why.empty()) {
            opened.set_value(why);
            return;
        }
        // Releases start(), so it has to come before loop(), which does not return until stop_ is
        // set.
        opened.set_value("");
        loop();
        XDestroyImage(image_);  // frees the pixel buffer too
        XFreeGC(dpy_, gc_);
        XDestroyWindow(dpy_, win_);
        XCloseDisplay(dpy_);
    }

    // Connects and builds the window, returning the reason as text when it cannot. The failure
    // paths close the connection themselves, because run() skips its own teardown then.
    std::string open(const std::string& name) {
        // The handler applies to the whole process, not to this connection, and is set before the
        // first request can fail.
        XSetErrorHandler(lf_ignoreXError);
        dpy_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!dpy_) {
            const char* fromEnvironment = std::getenv("DISPLAY");
            return "cannot open the X display " +
                   (name.empty() && fromEnvironment ? std::string(fromEnvironment) : name);
        }
        const int screen = DefaultScreen(dpy_);
        Visual* visual = DefaultVisual(dpy_, screen);
        const int depth = DefaultDepth(dpy_, screen);
        // convert() builds a pixel by ORing three channel values, which works when the visual
        // holds its colours directly in bit masks and not in a colour map.
        if (visual->c_class != TrueColor || depth < 15) {
            XCloseDisplay(dpy_);
            return "the X display has no true-colour visual";
        }
        root_ = RootWindow(dpy_, screen);
        win_ = XCreateSimpleWindow(dpy_, root_, rect_.left, rect_.top, static_cast<unsigned>(rect_.width()),
                                   static_cast<unsigned>(rect_.height()), 0, BlackPixel(dpy_, screen),
                                   BlackPixel(dpy_, screen));
        // Equal minimum and maximum sizes ask the window manager not to resize the window, since
        // the images and the pixel buffer are made for exactly this size.
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
        hints->x = rect_.left;
        hints->y = rect_.top;
        hints->width = hints->min_width = hints->max_width = rect_.width();
        hints->height = hints->min_height = hints->max_height = rect_.height();
        XSetWMNormalHints(dpy_, win_, hints);
        XFree(hints);
        wmDelete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        // Without this protocol a window manager would typically cut the connection when the user
        // closes the window. With it the request arrives as a ClientMessage that handle() passes
        // on.
        XSetWMProtocols(dpy_, win_, &wmDelete_, 1);
        netWmState_ = XInternAtom(dpy_, "_NET_WM_STATE", False);
        netWmStateAbove_ = XInternAtom(dpy_, "_NET_WM_STATE_ABOVE", False);
        netFrameExtents_ = XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False);
        // Chosen before the window is mapped, so that the first Expose is not missed.
        // StructureNotifyMask brings ConfigureNotify, and PropertyChangeMask brings the changes of
        // the frame extents.
        XSelectInput(dpy_, win_,
                     ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask |
                         PropertyChangeMask);
        gc_ = XCreateGC(dpy_, win_, 0, nullptr);

        // Four bytes per pixel is the most a 32-bit format needs, and enough for a 16-bit one too.
        // An 800 by 600 window takes 1,920,000 bytes.
        const size_t bytes = static_cast<size_t>(rect_.width()) * static_cast<size_t>(rect_.height()) * 4;
        // Allocated with calloc because XDestroyImage releases the buffer with free. Until the
        // image exists the buffer is still ours, hence the free on the failure path.
        char* pixels = static_cast<char*>(std::calloc(bytes, 1));
        image_ = XCreateImage(dpy_, visual, static_cast<unsigned>(depth), ZPixmap, 0, pixels,
                              static_cast<unsigned>(rect_.width()), static_cast<unsigned>(rect_.height()), 32, 0);
        if (!image_) {
            std::free(pixels);
            XCloseDisplay(dpy_);
            return "cannot create the X image";
        }
        red_ = lf_channelTable(visual->red_mask);
        green_ = lf_channelTable(visual->green_mask);
        blue_ = lf_channelTable(visual->blue_mask);
        XMapWindow(dpy_, win_);
        XSync(dpy_, False);
        return "";
    }

    // Alternates between server events and requests from the GUI thread, and sleeps when neither
    // is left. stop_ is looked at when work() reports nothing done, which it also does once stop_
    // is set.
    void loop() {
        const int xfd = ConnectionNumber(dpy_);
        for (;;) {
            // XPending also sends buffered requests and counts events Xlib has already read. Those
            // no longer show up on the socket, so poll() alone would sleep over them.
            while (XPending(dpy_) > 0) {
                XEvent event;
                XNextEvent(dpy_, &event);
                handle(event);
            }
            if (!work()) {
                std::lock_guard lock(mutex_);
                if (stop_)
                    return;
            } else {
                continue;  // the work may have queued events: look again before sleeping
            }
            pollfd fds[2] = {{xfd, POLLIN, 0}, {pipe_[0], POLLIN, 0}};
            poll(fds, 2, -1);
            char drain[64];
            // One wake serves however many bytes are waiting. Draining comes before the next
            // work(), so a request made after the drain leaves a new byte and the next poll()
            // returns at once.
            while (read(pipe_[0], drain, sizeof drain) > 0) {
            }
        }
    }

    // Carries out what the GUI thread handed over; false when there was nothing.
    bool work() {
        Rect area;
        std::uint64_t frame = 0;
        std::optional<std::string> caption;
        std::optional<bool> onTop;
        std::optional<Point> moveTo;
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return false;
            // The local is empty, so the swap both takes the request and clears it.
            std::swap(moveTo, moveTo_);
            if (!pendingArea_.empty()) {
                // Only the rows are copied under the lock; they are converted outside it.
                area = pendingArea_;
                frame = pendingFrame_;
                taken_.copyArea(pending_, area);
                pendingArea_ = Rect{};
            }
            if (captionChanged_)
                caption = lf_utf8(caption_);
            captionChanged_ = false;
            // Compares states instead of counting calls: switching on and off again between two
            // rounds sends nothing.
            if (onTop_ != shownOnTop_)
                onTop = onTop_;
            shownOnTop_ = onTop_;
        }
        if (area.empty() && !caption && !onTop && !moveTo)
            return false;
        if (moveTo)
            XMoveWindow(dpy_, win_, moveTo->x, moveTo->y);
        if (caption) {
            const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
            const auto* data = reinterpret_cast<const unsigned char*>(caption->data());
            const int length = static_cast<int>(caption->size());
            XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, data,
                            length);
            XChangeProperty(dpy_, win_, XA_WM_NAME, utf8, 8, PropModeReplace, data, length);
        }
        if (onTop) {
            // Once a window is mapped, its state is changed by asking the window manager through a
            // message to the root window, not by writing the property. The two masks on XSendEvent
            // are what make it reach the manager.
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = win_;
            e.xclient.message_type = netWmState_;
            e.xclient.format = 32;
            e.xclient.data.l[0] = *onTop ? 1 : 0;  // add or remove
            e.xclient.data.l[1] = static_cast<long>(netWmStateAbove_);
            e.xclient.data.l[3] = 1;
            XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        }
        if (!area.empty()) {
            convert(area);
            put(area);
        }
        // Waits until the server has processed the requests, so the frame is reported as shown
        // only after its image was drawn. It can also read new events into Xlib's queue, which is
        // why loop() checks again before sleeping.
        XSync(dpy_, False);
        if (!area.empty()) {
            {
                std::lock_guard lock(mutex_);
                // The maximum keeps the number from going backwards, whatever order the frames are
                // numbered in.
                shownFrame_ = std::max(shownFrame_, frame);
            }
            shown_.notify_all();
        }
        return true;
    }

    // RGB of `taken_` into the X image's pixel format, row by row.
    void convert(Rect area) {
        area = area.intersected(taken_.bounds());
        const size_t width = static_cast<size_t>(area.width());
        for (int y = area.top; y < area.bottom; ++y) {
            // The source has three bytes per pixel without padding. In an image 800 wide, row 2
            // and column 10 start at byte (2 * 800 + 10) * 3 = 4830. The target instead uses
            // bytes_per_line, which may include padding.
            const std::uint8_t* from =
                taken_.data() +
                (static_cast<size_t>(y) * static_cast<size_t>(taken_.width()) + static_cast<size_t>(area.left)) * 3;
            if (image_->bits_per_pixel == 32) {
                auto* to = reinterpret_cast<unsigned char*>(image_->data) +
                           static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line +
                           static_cast<std::ptrdiff_t>(area.left) * 4;
                convertRow32(from, to, width);
            } else {
                // Other pixel sizes, such as 16 bits, go through XPutPixel, which is slower but
                // knows each layout.
                for (int x = area.left; x < area.right; ++x, from += 3)
                    XPutPixel(image_, x, y, red_[from[0]] | green_[from[1]] | blue_[from[2]]);
            }
        }
    }

    // One row of 32-bit pixels in the X image's byte order.
    void convertRow32(const std::uint8_t* from, unsigned char* to, size_t width) const {
        // Writing single bytes makes the result depend on the order the image asks for and not on
        // this machine's. The value 0x00112233 is stored as 33 22 11 00 for LSBFirst and as 00 11
        // 22 33 otherwise.
        const bool lsbFirst = image_->byte_order == LSBFirst;
        for (size_t i = 0; i < width; ++i, from += 3, to += 4) {
            const std::uint32_t v = red_[from[0]] | green_[from[1]] | blue_[from[2]];
            if (lsbFirst) {
                to[0] = v & 0xFF, to[1] = (v >> 8) & 0xFF, to[2] = (v >> 16) & 0xFF, to[3] = (v >> 24) & 0xFF;
            } else {
                to[3] = v & 0xFF, to[2] = (v >> 8) & 0xFF, to[1] = (v >> 16) & 0xFF, to[0] = (v >> 24) & 0xFF;
            }
        }
    }

    // Sends part of the converted image to the window, clipped to the window's size so that no
    // pixel outside the buffer is asked for.
    void put(Rect area) {
        area = area.intersected(Rect{0, 0, rect_.width(), rect_.height()});
        if (area.empty())
            return;
        XPutImage(dpy_, win_, gc_, image_, area.left, area.top, area.left, area.top,
                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    }

    // Runs the sink's callbacks on the display's thread with mutex_ not held, so a callback may
    // call present() or move(). Each callback is optional and tested before use.
    void handle(XEvent& event) {
        switch (event.type) {
            case Expose:
                // image_ still holds what was last converted, so an uncovered part is redrawn
                // without the GUI thread. Before the first frame it is zeroed.
                put(Rect::fromSize(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height));
                break;
            case ButtonPress:
            case ButtonRelease:
                if (event.xbutton.button == Button1 && sink_.mouse)
                    sink_.mouse(Point{event.xbutton.x, event.xbutton.y}, event.type == ButtonPress);
                break;
            case xKeyPressEvent:
                if (auto key = lf_keyPress(&event.xkey); key && sink_.key)
                    sink_.key(*key);
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == wmDelete_ && sink_.close)
                    sink_.close();
                break;
            case ConfigureNotify:
                // The event's own coordinates may be relative to the manager's frame, so the
                // position is asked for afresh.
                reportPosition();
                break;
            case PropertyNotify:
                if (event.xproperty.atom == netFrameExtents_)
                    reportPosition();
                break;
            default:
                break;
        }
    }

    // The window's screen position as the program sees it: the top-left corner of the frame a
    // window manager puts around it (its _NET_FRAME_EXTENTS), so a position saved at the end
    // opens the window at the same place again; without a manager, the window's own corner.
    void reportPosition() {
        int x = 0, y = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(dpy_, win_, root_, 0, 0, &x, &y, &child))
            return;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, win_, netFrameExtents_, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            // For format 32 Xlib delivers an array of long, even where long has 64 bits. With the
            // window's corner at (105, 130) and extents 5, 5, 30, 5, the reported position is
            // (100, 100).
            if (format == 32 && items == 4) {
                const auto* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
                x -= static_cast<int>(extents[0]);
                y -= static_cast<int>(extents[2]);
            }
            XFree(data);
        }
        if (sink_.moved)
            sink_.moved(Point{x, y});
    }

    const Rect rect_;
    const InputSink sink_;
    // The GUI thread writes to [1] and the display's thread reads from [0]; -1 marks an end that
    // was not opened.
    int pipe_[2] = {-1, -1};
    std::thread thread_;

    // Handed over between the GUI thread and the display's thread.
    std::mutex mutex_;
    // Signalled when shownFrame_ has been updated; waitUntilShown() waits on it.
    std::condition_variable shown_;
    Image pending_;  // the image as painted; pendingArea_ is still to be shown
    Rect pendingArea_;
    std::uint64_t pendingFrame_ = 0;
    std::uint64_t shownFrame_ = 0;
    std::u16string caption_;
    bool captionChanged_ = false;
    bool onTop_ = false;
    std::optional<Point> moveTo_;
    bool stop_ = false;

    // The display's thread alone.
    ::Display* dpy_ = nullptr;
    ::Window root_ = 0;
    ::Window win_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    Image taken_;  // the part of pending_ taken to be shown, copied under mutex_
    Atom wmDelete_ = 0;
    Atom netWmState_ = 0;
    Atom netWmStateAbove_ = 0;
    Atom netFrameExtents_ = 0;
    ChannelTable red_{}, green_{}, blue_{};
    // The state last asked of the window manager, compared with onTop_ to find a change.
    bool shownOnTop_ = false;
};

}  // namespace

std::unique_ptr<Display> gf_openX11(const std::string& name, Rect rect, std::u16string_view caption, InputSink sink,
                                    std::string* error) {
    // The caption is copied because the view may not outlive the call, while the thread uses the
    // text later. If start() fails, the object is destroyed here and error, when given, holds the
    // reason.
    auto display = std::make_unique<X11Display>(rect, std::u16string(caption), std::move(sink));
    if (!display->start(name, error))
        return nullptr;
    return display;
}

}  // namespace zeb::ui::display
