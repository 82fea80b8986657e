// The real program on a private X server, driven through XTest as a user would: every enabled
// check box clicked, every enabled edit field typed into with Enter, each seen on the screen and
// in parameters.xml, and a restart command starting the start-up again in the same window.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "base/config_params.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/test_folder.h"

// Xlib last: its macros (None, Bool, KeyPress) must not reach the other headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using dvtn_test::ProgramRun;
using dvtn_test::TestFolder;

// The window's drawing area on the screen: the program opens it at MAIN_WINDOW_X, MAIN_WINDOW_Y
// without a window manager.
constexpr int kLeft = 400, kTop = 20;

class XInput {
  public:
    explicit XInput(const std::string& name) : dpy_(XOpenDisplay(name.c_str())) {}
    ~XInput() {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }
    void click(int x, int y) {
        XTestFakeMotionEvent(dpy_, 0, kLeft + x, kTop + y, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
    }
    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        XSync(dpy_, False);
    }
    void type(const std::string& text) {
        for (char c : text) {
            KeySym sym = NoSymbol;
            if (c >= '0' && c <= '9')
                sym = XK_0 + (c - '0');
            else if (c >= 'a' && c <= 'z')
                sym = XK_a + (c - 'a');
            else if (c == '-')
                sym = XK_minus;
            else if (c == '/')
                sym = XK_slash;
            else if (c == '.')
                sym = XK_period;
            key(sym);
        }
    }
    // The pixels of an area of the drawing area as the screen shows them.
    std::vector<unsigned long> area(int x, int y, int w, int h) {
        std::vector<unsigned long> pixels;
        XImage* shot = XGetImage(dpy_, DefaultRootWindow(dpy_), kLeft + x, kTop + y, static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!shot)
            return pixels;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                pixels.push_back(XGetPixel(shot, px, py));
        XDestroyImage(shot);
        return pixels;
    }

  private:
    Display* dpy_;
};

std::string lf_saved(const std::string& name) {
    pugi::xml_document doc;
    if (!doc.load_file((TestFolder::read("params.path")).c_str()))
        return "<none>";
    for (pugi::xml_node e : doc.child("parameters").children("parameter"))
        if (name == e.attribute("name").value())
            return e.attribute("value").value();
    return "<missing>";
}

using ProgramControlsTest = dvtn_test::FolderTest;

TEST_F(ProgramControlsTest, EveryEnabledControlWorksOnTheScreen) {
    if (!dvtn_test::onPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    dvtn_test::PrivateXServer server;
    ASSERT_TRUE(server.start());
    XInput input(server.name());
    ASSERT_TRUE(input.ok());
    folder.write("params.path", (folder.appData() / "Dorvantine/parameters.xml").string());

    ProgramRun run(folder);
    run.rtOnThisPc();
    run.scenario("");
    ASSERT_TRUE(run.startStandIn());
    ASSERT_TRUE(run.start({{"DISPLAY", server.name()}, {"DVTN_DISPLAY", "x11"}}));
    ASSERT_TRUE(ProgramRun::waitForLog("Main loop running")) << TestFolder::read("Log.txt");
    std::this_thread::sleep_for(500ms);

    // Edit fields: click into the field, clear it, type, Enter; the value reaches the file.
    struct Field {
        zeb::GuiControl& control;
        const char* name;
        int x, width;
        const char* typed;
        const char* saved;
    };
    const Field fields[] = {
        {zeb::MATCHING_DEPTH, "MATCHING_DEPTH", 217, 24, "3", "3"},
        {zeb::AI_PACKAGE_ORDER, "AI_PACKAGE_ORDER", 368, 24, "2", "2"},
        {zeb::AUTO_RANGE_ABOVE_HEIGHT, "AUTO_RANGE_ABOVE_HEIGHT", 455, 50, "30000", "30000"},
        {zeb::MAX_LIVE, "MAX_LIVE", 601, 34, "25", "25"},
        {zeb::AIRPORT_RANGE, "AIRPORT_RANGE", 353, 34, "25", "25"},
        {zeb::AIRPORT_HEIGHT, "AIRPORT_HEIGHT", 566, 50, "20000", "20000"},
        {zeb::BLOCK_CALLSIGN, "BLOCK_CALLSIGN", 217, 100, "abc123", "ABC123"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        input.click(f.x + 4, f.control.row + 8);
        input.key(XK_End);
        for (int i = 0; i < 8; ++i)
            input.key(XK_BackSpace);
        input.type(f.typed);
        input.key(XK_Return);
        EXPECT_TRUE(dvtn_test::waitUntil([&] { return lf_saved(f.name) == f.saved; }, 5s)) << lf_saved(f.name);
    }
    EXPECT_TRUE(ProgramRun::waitForLog("live aircraft with callsign \"ABC123\" will be blocked", 5s));

    // Check boxes that only save (and answer on the message line): the mark changes on the screen
    // and the value in the file. (The parking controls are left out: the park airport the user
    // stands at locks them while its static parking is computed.)
    struct Box {
        zeb::GuiBoolParameter& box;
        const char* name;
        int x;
        const char* after;
    };
    const Box boxes[] = {
        {zeb::LOG, "LOG", 652, "false"},
        {zeb::SUPPRESS_STUB, "SUPPRESS_STUB", 536, "false"},
        {zeb::LIG_PRIORITIZE, "LIG_PRIORITIZE", 430, "true"},
        {zeb::ALWAYS_ON_TOP, "ALWAYS_ON_TOP", 748, "true"},
        {zeb::NAV_LIGHTS_WHILE_PARKED, "NAV_LIGHTS_WHILE_PARKED", 652, "false"},
        {zeb::LIGHT_AIRCRAFT, "LIGHT_AIRCRAFT", 323, "false"},
        {zeb::HELICOPTERS, "HELICOPTERS", 430, "false"},
        {zeb::HIGH_PERF_AIRCRAFT, "HIGH_PERF_AIRCRAFT", 536, "false"},
        {zeb::AEROWINX, "AEROWINX", 652, "true"},
        {zeb::GUID_CHANGES, "GUID_CHANGES", 748, "false"},
        {zeb::CALLSIGN_OBJECTIDS, "CALLSIGN_OBJECTIDS", 748, "true"},
        {zeb::COLLISION_USER_GND, "COLLISION_USER_GND", 217, "false"},
        {zeb::COLLISION_USER_AIR, "COLLISION_USER_AIR", 323, "false"},
        {zeb::COLLISION_LIVE_PARKED_GND, "COLLISION_LIVE_PARKED_GND", 430, "true"},
        {zeb::STRAIGHT_PBS_ONLY, "STRAIGHT_PBS_ONLY", 652, "true"},
        {zeb::LIG_AUTOMATIC, "LIG_AUTOMATIC", 217, "false"},
        {zeb::AUTO_RANGE, "AUTO_RANGE", 323, "false"},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        const int bx = b.x, by = b.box.row + 2;
        const std::vector<unsigned long> before = input.area(bx, by, 12, 12);
        input.click(bx + 6, by + 6);
        EXPECT_TRUE(dvtn_test::waitUntil([&] { return lf_saved(b.name) == b.after; }, 5s)) << lf_saved(b.name);
        if (&b.box == &zeb::LIGHT_AIRCRAFT || &b.box == &zeb::HELICOPTERS || &b.box == &zeb::HIGH_PERF_AIRCRAFT) {
            // No liveries of the aircraft kinds are installed: the program switched these off and
            // disabled their boxes, which show no mark, and a click changes nothing.
            const std::vector<unsigned long> inside = input.area(bx + 1, by + 1, 10, 10);
            EXPECT_TRUE(std::all_of(inside.begin(), inside.end(), [&](unsigned long p) { return p == inside[0]; }))
                << "the box shows a mark";
            std::this_thread::sleep_for(200ms);
            EXPECT_EQ(input.area(bx, by, 12, 12), before);
            continue;
        }
        EXPECT_TRUE(dvtn_test::waitUntil([&] { return input.area(bx, by, 12, 12) != before; }, 5s));
    }
    // LATERAL_RANGE is usable again once AUTO_RANGE is off.
    input.click(217 + 4, zeb::LATERAL_RANGE.row + 8);
    input.key(XK_End);
    for (int i = 0; i < 4; ++i)
        input.key(XK_BackSpace);
    input.type("33");
    input.key(XK_Return);
    EXPECT_TRUE(dvtn_test::waitUntil([&] { return lf_saved("LATERAL_RANGE") == "33"; }, 5s));
    // LEARN_SOFT stays disabled: a click changes nothing.
    const std::string learnSoft = lf_saved("LEARN_SOFT");
    input.click(748 + 6, zeb::LEARN_SOFT.row + 8);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(lf_saved("LEARN_SOFT"), learnSoft);

    // A restart command: a new install path starts the start-up again in the same window.
    fs::create_directories(folder.path() / "sim2/Community");
    input.click(111 + 4, zeb::ALL_INSTALL_PATH.row + 8);
    input.key(XK_End);
    for (int i = 0; i < 200; ++i)
        input.key(XK_BackSpace);
    input.type((folder.path() / "sim2").string());
    input.key(XK_Return);
    EXPECT_TRUE(ProgramRun::waitForLog("Community path found, Dorvantine will restart ...", 10s));
    EXPECT_TRUE(ProgramRun::waitForLog("Restarting after 3 seconds", 10s));
    EXPECT_TRUE(ProgramRun::waitForLog("Main loop running", 40s, 2)) << TestFolder::read("Log.txt");
    EXPECT_EQ(lf_saved("MSFS_INSTALL_PATH"), (folder.path() / "sim2").string());

    ASSERT_EQ(::kill(run.program.pid(), SIGTERM), 0);
    ASSERT_TRUE(run.program.waitFor(10s));
    EXPECT_EQ(run.program.wait(), 0);
}

}  // namespace
