// The window on a real X server: a private Xvfb, input through the XTest extension, and the
// server's own screenshot (xwd) compared with the window's snapshot.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ui/window.h"
#include "support/test_folder.h"

// Xlib last: its macros (None, Bool, KeyPress) must not reach the other headers.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress  // Xlib's event number; the window layer has a type of that name
// clang-format on

extern char** environ;

namespace zeb::ui {
namespace {

// Tries the directories of PATH in turn, so the test can be skipped rather than fail where the
// server is absent. /usr/bin:/bin gives /usr/bin from 0 to the colon at 8, then /bin from 9 to the
// end.
bool lf_onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty entries, as from a doubled or trailing colon, are passed over; with an empty PATH
        // that leaves nothing to try and the result is false.
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// A private X server on a display number it picks itself (-displayfd), ended with the test.
class Xvfb {
  public:
    // Returns once the server has written its display number, so no polling is needed. If that
    // number never comes, the child stays in pid_ for the destructor to end.
    bool start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                      "1280x800x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args has to stay unchanged until the spawn; the
        // list ends with a null pointer.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Without this the parent would hold the pipe open itself, and the read below would never
        // see the end if the server died before writing.
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = -1;
            return false;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        name_ = ":" + number;
        return true;
    }
    ~Xvfb() { stop(); }
    void stop() {
        // kill with 0 or -1 would signal a whole group of processes, hence the test. Waiting
        // afterwards reaps the child, and the reset to -1 lets stop run again from the destructor.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// The part of an XWD screenshot at `area`, as RGB. Empty when the file is not a 24/32-bit
// true-colour dump.
Image lf_readXwd(const std::string& path, Rect area) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 25 fields of 4 bytes make 100, so field() can read each of them.
    if (bytes.size() < 100)
        return Image{};
    auto field = [&](int i) {  // the header is 25 big-endian 32-bit fields
        const unsigned char* p = &bytes[static_cast<size_t>(i) * 4];
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14), greenMask = field(15),
                        blueMask = field(16), colours = field(19);
    if (bitsPerPixel != 32 || redMask != 0xFF0000 || greenMask != 0xFF00 || blueMask != 0xFF)
        return Image{};
    // Pixels follow the header, whose stated size may exceed 100 because it includes the window's
    // name, and a colour table of 12 bytes an entry.
    const size_t data = headerSize + static_cast<size_t>(colours) * 12;
    if (bytes.size() < data + static_cast<size_t>(bytesPerLine) * height)
        return Image{};
    if (area.right > static_cast<int>(width) || area.bottom > static_cast<int>(height))
        return Image{};
    Image image(area.width(), area.height());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            // Rows are bytesPerLine apart, which may be more than four times the width.
            const unsigned char* p = &bytes[data + static_cast<size_t>(area.top + y) * bytesPerLine +
                                            static_cast<size_t>(area.left + x) * 4];
            // Byte order 0 is least significant first: FF CC 99 00 becomes 0x0099CCFF, and the
            // shifts below take 153, 204 and 255 from it. The top byte is dropped by the casts.
            const std::uint32_t v = byteOrder == 0 ? (std::uint32_t{p[3]} << 24) | (p[2] << 16) | (p[1] << 8) | p[0]
                                                   : (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
            image.setPixel(x, y,
                           Colour{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                  static_cast<std::uint8_t>(v)});
        }
    return image;
}

class X11WindowTest : public dvtn_test::FolderTest {};

TEST_F(X11WindowTest, ClicksAndKeysThroughTheServerAndTheScreenMatchesTheSnapshot) {
    if (!lf_onPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    // Declared before the window, so it is destroyed after it and the server still runs while the
    // window closes.
    Xvfb server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start";

    WindowOptions options;
    options.caption = u"Dorvantine \u00e9";
    options.rect = Rect::fromSize(400, 20, 880, 516);
    options.display = DisplayMode::X11;
    options.displayName = server.name();
    std::string error;
    auto window = Window::create(options, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(window->hasDisplay());
    std::vector<ControlId> commands;
    std::vector<KeyPress> keys;
    bool closeRequested = false;
    window->setEditBackground(Colour{153, 204, 255});
    window->setPaintHandler([](Canvas& c) {
        c.fillRect(Rect{0, 112, 880, 392}, Colour{153, 204, 255});
        c.fillRect(Rect{0, 448, 880, 476}, Colour{50, 205, 50});
        c.drawText(Point{3, 455}, u"Message line", Colour{255, 255, 0});
    });
    window->setCommandHandler([&](ControlId id) {
        commands.push_back(id);
        window->setChecked(id, !window->isChecked(id));
    });
    window->setCloseHandler([&] { closeRequested = true; });
    Control* box = window->createCheckBox(0x8016, Rect::fromSize(5, 121, 12, 12));
    Control* edit = window->createEdit(0x8032, Rect::fromSize(217, 231, 34, 16));
    edit->setKeyHook([&](const KeyPress& k) {
        keys.push_back(k);
        return k.key == Key::Enter;
    });
    window->setStayOnTop(true);

    ::Display* dpy = XOpenDisplay(server.name().c_str());
    // A second connection plays the user and the window manager; the window sees its input as
    // coming from the server.
    ASSERT_NE(dpy, nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor));
    window->pumpUntilIdle();
    // Clicks go to screen positions, so the window has to be up before the first one is sent.
    ASSERT_TRUE(window->waitUntilShown());
    const Rect r = window->rect();
    EXPECT_EQ(r, options.rect);

    auto clickAt = [&](Point p) {
        // The point is relative to the window: the box's centre 11, 127 goes to 411, 147 on the
        // screen.
        XTestFakeMotionEvent(dpy, 0, r.left + p.x, r.top + p.y, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        // Xlib buffers requests, and nothing else here would send them while the test waits in the
        // window's own loop.
        XFlush(dpy);
    };
    auto typeKey = [&](KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        XFlush(dpy);
    };

    clickAt(box->rect().centre());
    // The events come back through the server at some later time, so an idle queue proves nothing
    // yet; the wait ends at the condition or after five seconds.
    ASSERT_TRUE(window->pumpUntil([&] { return !commands.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(commands, std::vector<ControlId>{0x8016});
    EXPECT_TRUE(box->isChecked());

    clickAt(edit->rect().centre());
    // 4 and 2 are typed, BackSpace removes the 2 and 5 follows, which leaves 45; the hook takes
    // Return, the fifth key.
    for (KeySym sym : {XK_4, XK_2, XK_BackSpace, XK_5, XK_Return})
        typeKey(sym);
    ASSERT_TRUE(
        window->pumpUntil([&] { return !keys.empty() && keys.back().key == Key::Enter; }, std::chrono::seconds(5)));
    EXPECT_EQ(edit->text(), u"45");
    EXPECT_EQ(keys.size(), 5u);

    // The window's close button, as a window manager delivers it.
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count));
    // With no window manager here, the root has the application's window as its sole child,
    // unframed.
    ASSERT_EQ(count, 1u);
    const ::Window ours = children[0];
    XFree(children);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = ours;
    close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XSendEvent(dpy, ours, False, NoEventMask, &close);
    XFlush(dpy);
    ASSERT_TRUE(window->pumpUntil([&] { return closeRequested; }, std::chrono::seconds(5)));

    // The caption reached the server as UTF-8.
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* name = nullptr;
    XGetWindowProperty(dpy, ours, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 64, False, AnyPropertyType, &type,
                       &format, &items, &after, &name);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), items), "Dorvantine \xc3\xa9");
    XFree(name);

    // The program moves the window; the server follows.
    window->move(Point{150, 60});
    const Rect moved = Rect::fromSize(150, 60, 880, 516);
    bool atNewPlace = false;
    // 250 turns of 20 ms give the server about five seconds. The condition is always false, so
    // each pump runs its full time before the server is asked where the window's corner is.
    for (int i = 0; i < 250 && !atNewPlace; ++i) {
        window->pumpUntil([] { return false; }, std::chrono::milliseconds(20));
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, ours, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        atNewPlace = x == moved.left && y == moved.top;
    }
    EXPECT_TRUE(atNewPlace);
    EXPECT_EQ(window->rect(), moved);

    // Under a window manager the window's position is the corner of the frame around it.
    const long extents[4] = {4, 4, 24, 4};  // left, right, top, bottom
    XChangeProperty(dpy, ours, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
    XFlush(dpy);
    // 150 - 4 = 146 and 60 - 24 = 36: the corner moves out by the left and top borders while the
    // size stays.
    const Rect framed = Rect::fromSize(146, 36, 880, 516);
    EXPECT_TRUE(window->pumpUntil([&] { return window->rect() == framed; }, std::chrono::seconds(5)));
    XCloseDisplay(dpy);

    // What the server shows is exactly the window's own image.
    window->pumpUntilIdle();
    ASSERT_TRUE(window->waitUntilShown());
    const std::string command = "xwd -root -silent -display " + server.name() + " -out screen.xwd";
    ASSERT_EQ(std::system(command.c_str()), 0) << "xwd (x11-apps) is needed for the screenshot";
    // Cropped at moved, not framed: the property changed what position is reported, while the
    // pixels stay at 150, 60.
    const Image screen = lf_readXwd("screen.xwd", moved);
    ASSERT_FALSE(screen.empty());
    const Image snapshot = window->snapshot();
    // Two blank images would match as well, so one pixel of the lime band, right of its text, is
    // checked first.
    EXPECT_EQ(snapshot.pixel(870, 460), (Colour{50, 205, 50}));
    int differing = 0;
    for (int y = 0; y < snapshot.height(); ++y)
        for (int x = 0; x < snapshot.width(); ++x)
            differing += screen.pixel(x, y) != snapshot.pixel(x, y);
    EXPECT_EQ(differing, 0);
    if (differing)
        gf_writePng(screen, "screen.png");
}

TEST(X11WindowFallback, AnUnreachableDisplayFailsOrFallsBackToHeadless) {
    WindowOptions options;
    options.rect = Rect::fromSize(0, 0, 100, 50);
    options.displayName = ":9999";  // no server has this number
    options.display = DisplayMode::X11;
    std::string error;
    EXPECT_EQ(Window::create(options, &error), nullptr);
    EXPECT_FALSE(error.empty());
    options.display = DisplayMode::Automatic;
    // Cleared so that the text checked below comes from the second call, which succeeds and still
    // reports why there is no display.
    error.clear();
    auto window = Window::create(options, &error);
    ASSERT_TRUE(window);
    EXPECT_NE(error.find(":9999"), std::string::npos) << error;
    EXPECT_FALSE(window->hasDisplay());
    // There is nothing to wait for without a display, yet the call reports success, so callers
    // need no special case.
    EXPECT_TRUE(window->waitUntilShown());
}

}  // namespace
}  // namespace zeb::ui
