// The real program on a real X server: its window on the screen, moved and closed the way a
// window manager would do it.
#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "base/parameters_xml.h"
#include "platform/os/utf_convert.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "support/child_process.h"
#include "support/test_folder.h"

// Xlib last: its macros (None, Bool, KeyPress) must not reach the other headers.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

using dvtn_test::TestFolder;
using zeb::ui::Colour;

// The tests compare screen pixels with ==, so these must equal the painted colours exactly; a
// shade one step off fails.
constexpr Colour black{0, 0, 0};
constexpr Colour lightBlue{153, 204, 255};
constexpr Colour lime{50, 205, 50};
constexpr Colour red{255, 0, 0};

// A client of the test's own on the private server.
class XClient {
  public:
    // XOpenDisplay returns null when the server cannot be reached. The other methods hand dpy_ to
    // Xlib unchecked, so a test must see ok() return true before it calls them.
    explicit XClient(const std::string& name) : dpy_(XOpenDisplay(name.c_str())) {}
    ~XClient() {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }

    // The whole screen as an image.
    zeb::ui::Image screenshot() {
        const ::Window root = DefaultRootWindow(dpy_);
        XWindowAttributes attributes;
        XGetWindowAttributes(dpy_, root, &attributes);
        // An X server includes the visible parts of child windows in an image of the root, so one
        // grab shows the program's window together with the empty screen around it.
        XImage* shot = XGetImage(dpy_, root, 0, 0, static_cast<unsigned>(attributes.width),
                                 static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        zeb::ui::Image image(attributes.width, attributes.height);
        // A failed grab still gives an image of the screen's size, so a polling caller can look up
        // the same coordinates and simply try again.
        if (!shot)
            return image;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                // The fixed shifts hold for a visual with eight bits per channel and red in the
                // high byte: the pixel 0x99CCFF becomes (153, 204, 255), which is lightBlue. A
                // screen of another depth or channel order would need other shifts.
                image.setPixel(x, y,
                               Colour{static_cast<std::uint8_t>((p & shot->red_mask) >> 16),
                                      static_cast<std::uint8_t>((p & shot->green_mask) >> 8),
                                      static_cast<std::uint8_t>(p & shot->blue_mask)});
            }
        XDestroyImage(shot);
        return image;
    }

    // The top-level window with this title, or 0.
    ::Window findWindow(const std::string& title) {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        // XQueryTree lists only the direct children of the root. A window that a window manager
        // had put inside a frame of its own would not be found here.
        if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &rootReturn, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XTextProperty name;
            if (XGetWMName(dpy_, children[i], &name) && name.value) {
                // The comparison takes the length from nitems and covers the whole title, so a
                // longer title that merely contains the wanted one is no match. The property's
                // bytes belong to the caller and are freed on a match too.
                if (std::string(reinterpret_cast<char*>(name.value), name.nitems) == title)
                    found = children[i];
                XFree(name.value);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    void move(::Window window, int x, int y) {
        XMoveWindow(dpy_, window, x, y);
        // XMoveWindow only queues the request. XSync sends it and waits until the server has
        // handled it, but the program may repaint later, so a test still has to poll the screen.
        XSync(dpy_, False);
    }

    // What a window manager sends when the user clicks the window's close button.
    void close(::Window window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        // False lets the server create the atom if it does not exist yet, so the message does not
        // depend on who named it first.
        e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        // Format 32 makes the receiver read the data as the longs of data.l, where l[0] names the
        // protocol and l[1] carries the time.
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client has selected.
        XSendEvent(dpy_, window, False, NoEventMask, &e);
        XSync(dpy_, False);
    }

  private:
    Display* dpy_;
};

bool lf_logHas(const std::string& text) {
    return TestFolder::read("Log.txt").find(text) != std::string::npos;
}

// The screen shows the text at (x, y) as the window font draws it over `background`.
bool lf_textOnScreen(const zeb::ui::Image& screen, int x, int y, const std::string& text, Colour colour,
                     Colour background) {
    // The expected picture is drawn with the program's own text code on an image as large as the
    // screen, so both use the same coordinates. Only the box from x to the end of the text, one
    // line high, is compared.
    zeb::ui::Image alone(screen.width(), screen.height(), background);
    zeb::ui::Canvas canvas(alone);
    const int right = canvas.drawText(zeb::ui::Point{x, y}, zeb::gf_utf8ToWide(text), colour);
    for (int py = y; py < y + zeb::ui::gf_textLineHeight(); ++py)
        for (int px = x; px < right; ++px)
            if (screen.pixel(px, py) != alone.pixel(px, py))
                return false;
    // A text that draws nothing leaves no pixels to compare and would otherwise count as found.
    return right > x;
}

// Gives "missing" when the file cannot be loaded, so that a failed check tells this apart from an
// empty value.
std::string lf_savedValue(const std::string& name) {
    pugi::xml_document doc;
    if (!doc.load_file(zeb::gf_parametersFile().c_str()))
        return "missing";
    return zeb::gf_findParameterElement(doc, name).attribute("value").value();
}

using ProgramDisplayTest = dvtn_test::FolderTest;

TEST_F(ProgramDisplayTest, TheProgramShowsItsWindowOnTheScreenAndClosesFromItsCloseButton) {
    if (!dvtn_test::onPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(zeb::ui::gf_fontAvailable());
    // Server, client and program are declared in this order because they are destroyed in reverse:
    // the program and the client go while the server object still exists.
    dvtn_test::PrivateXServer server;
    ASSERT_TRUE(server.start());
    XClient client(server.name());
    ASSERT_TRUE(client.ok());

    dvtn_test::ChildProcess program;
    ASSERT_TRUE(program.start(dvtn_test::programPath(), {}, {{"DISPLAY", server.name()}, {"DVTN_DISPLAY", "x11"}}));
    // The log line shows that the start-up has reached its error, not that the window is painted;
    // the screen is therefore polled separately below.
    ASSERT_TRUE(dvtn_test::waitUntil([] { return lf_logHas("Error 41: Dorvantine must be run from"); },
                                     std::chrono::seconds(20)))
        << TestFolder::read("Log.txt");

    // The window stands at its default place, (400, 20), with its five regions painted.
    const int left = 400, top = 20;
    zeb::ui::Image screen;
    const bool painted = dvtn_test::waitUntil(
        [&] {
            // The grab is kept in the outer variable, so the checks after the wait look at the
            // very picture that met the condition. The probed point is (1270, 490) on the screen.
            screen = client.screenshot();
            return screen.pixel(left + 870, top + 470) == red;  // the start-up's error
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(painted) << "the message strip never appeared on the screen";
    EXPECT_EQ(screen.pixel(left + 870, top + 3), black);
    EXPECT_EQ(screen.pixel(left + 870, top + 200), lightBlue);
    EXPECT_EQ(screen.pixel(left + 870, top + 420), black);
    EXPECT_EQ(screen.pixel(left + 410, top + 40), red);   // Sim box: no simulator
    EXPECT_EQ(screen.pixel(left - 1, top + 200), black);  // the empty screen beside it
    EXPECT_TRUE(lf_textOnScreen(screen, left + 3, top + 7, "Version 10.9.8", lime, black));
    EXPECT_TRUE(lf_textOnScreen(screen, left + 5, top + 35, "MSFS 2020 mode", lime, black));
    EXPECT_TRUE(lf_textOnScreen(screen, left + 672, top + 147, "Log", black, lightBlue));

    const ::Window window = client.findWindow("Dorvantine");
    ASSERT_NE(window, 0u) << "no window titled Dorvantine";
    client.move(window, 150, 90);
    ASSERT_TRUE(dvtn_test::waitUntil([&] { return client.screenshot().pixel(150 + 870, 90 + 470) == red; },
                                     std::chrono::seconds(10)));
    client.close(window);
    // The bounded wait turns a program that hangs into a failed test; wait() then only has to
    // fetch the exit code.
    ASSERT_TRUE(program.waitFor(std::chrono::seconds(20))) << "the close button did not end the program";
    EXPECT_EQ(program.wait(), 0);
    EXPECT_TRUE(lf_logHas("Exiting: USER CLOSED SIM"));
    // The saved position differs from the default (400, 20), so it proves that the program noticed
    // the move made from outside.
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_X"), "150");
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_Y"), "90");
}

}  // namespace
