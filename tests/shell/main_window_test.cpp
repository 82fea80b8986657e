// The main window's painting, read back from the window's image: region colours, the colour of
// each status box, and every text compared with the same text drawn alone at its place.
#include "shell/main_window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "base/config_params.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/parameters_xml.h"
#include "feed/feed_state.h"
#include "platform/os/utf_convert.h"
#include "platform/ui/canvas.h"
#include "support/region_repaint.h"
#include "support/test_folder.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"

namespace zeb {
namespace {

// Pixels are compared for exact equality, so a changed shade in the window has to be changed here
// too.
constexpr ui::Colour black{0, 0, 0};
constexpr ui::Colour white{255, 255, 255};
constexpr ui::Colour lightBlue{153, 204, 255};
constexpr ui::Colour lime{50, 205, 50};
constexpr ui::Colour yellow{255, 255, 0};
constexpr ui::Colour red{255, 0, 0};
constexpr ui::Colour grey{160, 160, 160};

std::string lf_colourText(ui::Colour c) {
    return fmt::format("({}, {}, {})", c.r, c.g, c.b);
}

// The snapshot shows `text` at (x, y) in `colour` over `background`: the text's box matches the
// same text drawn alone on that background.
::testing::AssertionResult textAt(const ui::Image& shot, int x, int y, const std::string& text, ui::Colour colour,
                                  ui::Colour background) {
    // The comparison image has the size of the snapshot, so both use the same coordinates and the
    // text is cut at the same edges.
    ui::Image alone(shot.width(), shot.height(), background);
    ui::Canvas canvas(alone);
    // The returned right edge limits the comparison to the width of this text. What the window
    // draws further right is not looked at: "MSFS 2024" would also match the start of "MSFS 2024,
    // user stand V155". Where that matters, a test adds a plainArea check behind the text.
    const int right = canvas.drawText(ui::Point{x, y}, gf_utf8ToWide(text), colour);
    const int bottom = y + ui::gf_textLineHeight();
    int differences = 0;
    std::string first;
    // All differing pixels are counted but only the first is described: the post-increment gives 0
    // just once, and && keeps equal pixels from being counted.
    for (int py = y; py < bottom; ++py)
        for (int px = x; px < right; ++px)
            if (shot.pixel(px, py) != alone.pixel(px, py) && differences++ == 0)
                first = fmt::format("at ({}, {}) the window has {}, the text alone {}", px, py,
                                    lf_colourText(shot.pixel(px, py)), lf_colourText(alone.pixel(px, py)));
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" at (" << x << ", " << y << ") in "
                                         << lf_colourText(colour) << ": " << differences << " pixels differ, first "
                                         << first;
}

// Every pixel of the area has the colour (nothing is drawn there).
::testing::AssertionResult plainArea(const ui::Image& shot, const ui::Rect& area, ui::Colour colour) {
    // Right and bottom are exclusive, so Rect{0, 113, 880, 114} is the single row y = 113. An area
    // without width or height passes.
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px)
            if (shot.pixel(px, py) != colour)
                return ::testing::AssertionFailure()
                       << "(" << px << ", " << py << ") is " << lf_colourText(shot.pixel(px, py)) << ", not "
                       << lf_colourText(colour);
    return ::testing::AssertionSuccess();
}

// The area a text of that length would take at (x, y); for checking that nothing is drawn.
ui::Rect lf_textBox(int x, int y, const std::string& text) {
    // Measured with the window's own text width, so the box covers what the text would cover if it
    // were drawn after all.
    return ui::Rect{x, y, x + ui::gf_textWidth(gf_utf8ToWide(text)), y + ui::gf_textLineHeight()};
}

// A headless main window created as the program creates it, in a fresh folder with Log.txt.
class MainWindowTest : public dvtn_test::FolderTest {
  protected:
    // The order matters: the display setting and the log must be in place before initInstance
    // creates the window. A failed ASSERT in here keeps the test body from running, so the tests
    // can use the window pointer without checking it.
    void SetUp() override {
        ASSERT_TRUE(ui::gf_fontAvailable()) << "the window font is needed to compare texts";
        setenv("DVTN_DISPLAY", "headless", 1);
        gf_openLog();
        ASSERT_TRUE(initInstance(u"Dorvantine"));
        window = mainWindow.hwnd.load();
        ASSERT_NE(window, nullptr);
    }

    // Handles the waiting repaint requests and returns the resulting image. It makes no request of
    // its own: a test that only stores a value in mainWindow must call gf_invalidateRegion first,
    // or the image still shows the old value.
    ui::Image paint() {
        window->pumpUntilIdle();
        return window->snapshot();
    }

    // Taken from mainWindow, not owned by the fixture.
    ui::Window* window = nullptr;
};

TEST_F(MainWindowTest, AFreshWindowPaintsItsRegionsHeaderAndEmptyStatus) {
    const ui::Image shot = paint();
    ASSERT_EQ(shot.width(), 880);
    ASSERT_EQ(shot.height(), 476);
    // The plain strips are chosen between the texts: the header text starts at y 7, the first
    // status row at y 35 and the first settings row at y 119.
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 0, 880, 6}, black));
    EXPECT_TRUE(plainArea(shot, ui::Rect{300, 30, 396, 34}, black));
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 114, 880, 118}, lightBlue));
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 393, 880, 448}, black));  // no park airport
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 448, 880, 476}, lime));   // no message
    // These one-pixel lines divide header, status band, settings area and park band.
    for (int y : {28, 113, 392})
        EXPECT_TRUE(plainArea(shot, ui::Rect{0, y, 880, y + 1}, white)) << "y " << y;
    // The line at 449 lies inside the message strip, which is painted after it.
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 449, 880, 450}, lime));
    // Row separators: the middle five stop at the column line.
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 140, 880, 141}, black));
    // The row line at y 168 covers x 0 to 641. The column line at x 642 runs from y 141 to 307,
    // and to its right the settings background shows again.
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 168, 642, 169}, black));
    EXPECT_TRUE(plainArea(shot, ui::Rect{643, 168, 880, 169}, lightBlue));
    EXPECT_TRUE(plainArea(shot, ui::Rect{642, 141, 643, 308}, black));

    // The header is compared literally, so a new version number, title or year has to be entered
    // here as well.
    EXPECT_TRUE(textAt(shot, 3, 7, "Version 10.9.8", lime, black));
    EXPECT_TRUE(textAt(shot, 390, 7, "Dorvantine", lime, black));
    EXPECT_TRUE(textAt(shot, 632, 7, "(c) 2026 the Dorvantine authors", lime, black));
    EXPECT_TRUE(textAt(shot, 5, 35, "MSFS 2020 mode", lime, black));
    // Three dots stand for a count that is not there yet. The missing livery count is red, the
    // other two are only yellow.
    EXPECT_TRUE(textAt(shot, 5, 91, "# liveries: ...", red, black));
    EXPECT_TRUE(textAt(shot, 141, 91, "# parvolan: ...", yellow, black));
    EXPECT_TRUE(textAt(shot, 278, 91, "# thirdp: ...", yellow, black));
    // Sim box red (not connected), RT box black (no traffic run yet), each with its name.
    EXPECT_TRUE(plainArea(shot, ui::Rect{397, 30, 425, 60}, red));
    // The name is drawn on the colour of its box, so the background to compare with is red, not
    // the black of the band.
    EXPECT_TRUE(textAt(shot, 398, 63, "Sim", black, red));
    EXPECT_TRUE(plainArea(shot, ui::Rect{426, 30, 453, 60}, black));
    EXPECT_TRUE(plainArea(shot, ui::Rect{458, 30, 880, 112}, black));  // link down: no feed texts
}

TEST_F(MainWindowTest, OnlyInvalidatedRegionsAreRepainted) {
    // This first paint uses up the request of the new window. Without it the paint below would
    // still be due and would show the new counts.
    paint();
    mainWindow.liveryCount.store(5);
    mainWindow.thirdpCount.store(2);
    mainWindow.parvolanCount.store(31);
    ui::Image shot = paint();
    // The counts are stored but no region was invalidated, so the old text has to stand.
    EXPECT_TRUE(textAt(shot, 5, 91, "# liveries: ...", red, black)) << "repainted without a request";
    // One request for the band brings all three counts up to date, each turning lime with its
    // number.
    gf_invalidateRegion(WindowRegion::StatusBand);
    shot = paint();
    EXPECT_TRUE(textAt(shot, 5, 91, "# liveries: 5", lime, black));
    EXPECT_TRUE(textAt(shot, 141, 91, "# parvolan: 31", lime, black));
    EXPECT_TRUE(textAt(shot, 278, 91, "# thirdp: 2", lime, black));
}

TEST_F(MainWindowTest, SimBoxFollowsConnectionFlightAndUserAircraft) {
    struct Case {
        bool connected, running;
        const char* userAc;
        bool modelKnown;
        ui::Colour box, userText;
    };
    // A missing connection makes the box red whatever else is set. Connected, it is lime only with
    // a running flight and a user aircraft, otherwise yellow. An unknown model leaves the box lime
    // and turns just the aircraft's name yellow, as the fourth case shows.
    const Case cases[] = {
        {true, false, "Airbus A320", true, yellow, yellow},
        {true, true, "Airbus A320", true, lime, lime},
        {true, true, "", true, yellow, yellow},
        {true, true, "Mystery jet", false, lime, yellow},
        {false, true, "Airbus A320", true, red, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            fmt::format("connected {} running {} user '{}' known {}", c.connected, c.running, c.userAc, c.modelKnown));
        // These three are plain stores; the repaint is requested by the gf_setWindowText calls
        // after them. The second case sets the same texts as the first and still expects the box
        // to go from yellow to lime, so the request must come even for an unchanged text.
        mainWindow.simConnected.store(c.connected);
        mainWindow.flightRunning.store(c.running);
        mainWindow.userModelKnown.store(c.modelKnown);
        gf_setWindowText(&MainWindow::simName, "MSFS 2024", WindowRegion::StatusBand);
        gf_setWindowText(&MainWindow::userStand, "V155", WindowRegion::StatusBand);
        gf_setWindowText(&MainWindow::userAcText, c.userAc, WindowRegion::StatusBand);
        const ui::Image shot = paint();
        EXPECT_TRUE(plainArea(shot, ui::Rect{397, 30, 425, 60}, c.box));
        EXPECT_TRUE(textAt(shot, 398, 63, "Sim", black, c.box));
        if (c.connected) {
            // Simulator and stand share the colour of the box, while the aircraft's name has its
            // own.
            EXPECT_TRUE(textAt(shot, 5, 35, "MSFS 2024, user stand V155", c.box, black));
            EXPECT_TRUE(textAt(shot, 5, 63, c.userAc, c.userText, black));
        } else {
            // The name "MSFS 2024" is still stored, but without a connection the line comes from
            // the MSFS_2020 setting and the user aircraft is hidden.
            EXPECT_TRUE(textAt(shot, 5, 35, "MSFS 2020 mode", lime, black));
            EXPECT_TRUE(plainArea(shot, ui::Rect{5, 63, 390, 85}, black));
        }
    }
    // Not connected with MSFS 2020 off; connected without a stand shows the simulator alone.
    MSFS_2020.value = false;
    mainWindow.simConnected.store(false);
    // No text is set in this step, so the repaint has to be requested by hand.
    gf_invalidateRegion(WindowRegion::StatusBand);
    EXPECT_TRUE(textAt(paint(), 5, 35, "MSFS 2024 mode", lime, black));
    mainWindow.simConnected.store(true);
    mainWindow.flightRunning.store(false);
    // An empty stand drops the whole ", user stand" part, not just the number.
    gf_setWindowText(&MainWindow::userStand, "", WindowRegion::StatusBand);
    const ui::Image shot = paint();
    EXPECT_TRUE(textAt(shot, 5, 35, "MSFS 2024", yellow, black));
    // textAt stops at the end of "MSFS 2024"; this area proves that nothing follows it.
    EXPECT_TRUE(plainArea(shot, ui::Rect{80, 35, 390, 50}, black));
}

TEST_F(MainWindowTest, RtBoxAndFeedValuesFollowTheLinkAndTheFeeds) {
    struct Case {
        bool pending, linkUp;
        int traffic, weather, qnh;
        ui::Colour box;
    };
    // A pending traffic run comes before everything else and gives a black box even with the link
    // up. After that a lost link is red, status 1 is lime and statuses 2 and 3 are yellow. A qnh
    // of 0 does not affect the box.
    const Case cases[] = {
        {true, true, 1, 1, 1013, black},  // no traffic run has started yet
        {false, true, 1, 1, 1013, lime}, {false, true, 2, 2, 998, yellow}, {false, true, 3, 3, 1013, yellow},
        {false, true, 1, 1, 0, lime},    {false, false, 1, 1, 1013, red},
    };
    mainWindow.liveCount.store(7);
    gf_setWindowText(&MainWindow::rtEditionText, "RT9 edition: professional", WindowRegion::StatusBand);
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("pending {} link {} traffic {} weather {} qnh {}", c.pending, c.linkUp, c.traffic,
                                 c.weather, c.qnh));
        mainWindow.trafficRunPending.store(c.pending);
        mainWindow.rtLinkUp.store(c.linkUp);
        trafficStatus.store(static_cast<FeedStatus>(c.traffic));  // the feed's codes 1..3
        weatherStatus.store(static_cast<FeedStatus>(c.weather));
        mainWindow.qnhShown.store(c.qnh);
        gf_invalidateRegion(WindowRegion::StatusBand);
        const ui::Image shot = paint();
        EXPECT_TRUE(plainArea(shot, ui::Rect{426, 30, 453, 60}, c.box));
        // In the pending case this is black on black: the name is there but cannot be seen.
        EXPECT_TRUE(textAt(shot, 430, 63, "RT", black, c.box));
        // Without a link everything right of the RT box is empty, the stored edition text
        // included, so the checks below do not apply.
        if (!c.linkUp) {
            EXPECT_TRUE(plainArea(shot, ui::Rect{458, 30, 880, 112}, black));
            continue;
        }
        EXPECT_TRUE(textAt(shot, 458, 35, "RT9 edition: professional", lime, black));
        // Both feed names are expected in the colour that belongs to the traffic status.
        const ui::Colour feedColour = c.traffic == 1 ? lime : yellow;
        // Status 3 hides both feed names, the qnh and the live count; only the edition text above
        // them stays.
        if (c.weather == 3) {
            EXPECT_TRUE(plainArea(shot, lf_textBox(458, 63, "Weather"), black));
            EXPECT_TRUE(plainArea(shot, lf_textBox(458, 91, "Traffic"), black));
            EXPECT_TRUE(plainArea(shot, ui::Rect{642, 63, 880, 112}, black));
            continue;
        }
        EXPECT_TRUE(textAt(shot, 458, 63, "Weather", feedColour, black));
        EXPECT_TRUE(textAt(shot, 458, 91, "Traffic", feedColour, black));
        // The value is padded to four places: 998 gives "qnh:  998" with two spaces, 1013 gives
        // "qnh: 1013". For 0 nothing is drawn, label included; the area ends at y 80, above the
        // live count at y 91.
        if (c.qnh > 0)
            EXPECT_TRUE(textAt(shot, 642, 63, fmt::format("qnh: {:4}", c.qnh), lime, black));
        else
            EXPECT_TRUE(plainArea(shot, ui::Rect{642, 63, 880, 80}, black));
        EXPECT_TRUE(textAt(shot, 642, 91, "live:   7", lime, black));
    }
}

TEST_F(MainWindowTest, SettingsLabelsFollowTheirColourRules) {
    struct Expect {
        int x, y;
        std::string text;
        ui::Colour colour;
    };
    // One repaint serves a whole list, so the labels of a list are all compared in the same state.
    // The request is needed because the tests assign setting values directly.
    auto check = [&](const std::vector<Expect>& expected) {
        gf_invalidateRegion(WindowRegion::SettingsArea);
        const ui::Image shot = paint();
        for (const Expect& e : expected)
            EXPECT_TRUE(textAt(shot, e.x, e.y, e.text, e.colour, lightBlue));
    };
    // Defaults.
    check({{672, 203, "Aerowinx", black},
           {672, 147, "Log", black},
           {768, 203, "GUID changes", black},
           {768, 231, "objectids", black},
           {25, 119, "Install path:", black},
           {25, 147, "Scan for liveries", yellow},
           {25, 175, "Scan for addon airports", yellow},
           {5, 203, "Max aircraft matching depth", black},
           {343, 203, "Light aircraft", black},
           {260, 231, "nm,  or", black},
           {430, 231, "ah:", black},
           {510, 231, "ft", black},
           {5, 315, "Airport parking", black},
           {217, 315, "generic max park:", grey},
           {536, 315, "max live:", grey},
           {672, 315, "Straight push backs only", grey},
           {139, 343, "destination:", black},
           {621, 343, "ft", black},
           {264, 371, "wanted: ", black},
           {450, 371, "ILO", black},
           {506, 371, "Max fit:", black}});

    // All values change before the next repaint. Yellow does not simply mean "on": "Aerowinx"
    // turns yellow when switched on, "GUID changes" when switched off, and "Scan for liveries"
    // goes from yellow to black when switched off.
    AEROWINX.value = true;
    GUID_CHANGES.value = false;
    MSFS_2020.value = false;
    SCAN_LIVERIES.value = false;
    AUTO_RANGE.value = false;
    MAX_LIVE.value = 25;
    CUSTOM_MAX_PARK.value = 100;
    STRAIGHT_PBS_ONLY.value = true;
    INITIAL_LOAD_ONLY.value = true;
    staticParkingBusy.store(true);
    // One airport needs the singular text; the plural follows below with 3.
    mainWindow.tbloAirportCount.store(1);
    // A disabled check box greys its label.
    LIGHT_AIRCRAFT.createCheckBox(*window, 323);
    // "Helicopters" in the same row keeps its black label, so the grey comes from the box and not
    // from the row.
    LIGHT_AIRCRAFT.enable(false);
    check({{672, 203, "Aerowinx", yellow},
           {768, 203, "GUID changes", yellow},
           {768, 231, "objectids", grey},
           {25, 119, "Install path:", grey},
           {25, 147, "Scan for liveries", black},
           {217, 175, "1 airport in TBLO folder", yellow},
           {343, 203, "Light aircraft", grey},
           {450, 203, "Helicopters", black},
           {430, 231, "ah:", grey},
           {510, 231, "ft", grey},
           {5, 315, "Airport parking active", yellow},
           {217, 315, "generic max park:", yellow},
           {536, 315, "max live:", yellow},
           {672, 315, "Straight push backs only", black},
           {450, 371, "ILO", yellow}});
    // Only the count changes, and with it the wording.
    mainWindow.tbloAirportCount.store(3);
    check({{217, 175, "3 airports in TBLO folder", yellow}});
}

TEST_F(MainWindowTest, ConditionalSettingsTextsShowOnlyWhenTheirStateAsksForThem) {
    // The object id shows only while the field holds a callsign.
    gf_setWindowText(&MainWindow::objectIdText, "= 4711", WindowRegion::SettingsArea);
    // 7 is a value that is shown later in this test, so its absence in the first image comes from
    // the missing park airport.
    mainWindow.minutesToRenewal.store(7);
    ui::Image shot = paint();
    EXPECT_TRUE(plainArea(shot, lf_textBox(561, 259, "= 4711"), lightBlue));
    EXPECT_TRUE(plainArea(shot, lf_textBox(5, 343, "(next in 7 min)"), lightBlue));  // no park airport

    // Both conditions are met in one step: the callsign brings out the object id, the loaded park
    // airport the minutes. The texts themselves were stored before.
    CALLSIGN_2_OBJECTID.value = "DLH4AB";
    parkAirportLoaded.store(true);
    gf_invalidateRegion(WindowRegion::SettingsArea);
    shot = paint();
    EXPECT_TRUE(textAt(shot, 561, 259, "= 4711", black, lightBlue));
    EXPECT_TRUE(textAt(shot, 5, 343, "(next in 7 min)", black, lightBlue));

    // The two ends of the range are hidden: 0, and 20, the full interval the main loop sets when a
    // renewal falls due. 1 to 19 is what remains to be shown, with 7 and 19 used here.
    for (int minutes : {0, 20}) {
        mainWindow.minutesToRenewal.store(minutes);
        gf_invalidateRegion(WindowRegion::SettingsArea);
        EXPECT_TRUE(plainArea(paint(), lf_textBox(5, 343, "(next in 20 min)"), lightBlue)) << minutes;
    }
    // 19 minutes would be shown otherwise, so the empty area is the work of INITIAL_LOAD_ONLY.
    mainWindow.minutesToRenewal.store(19);
    INITIAL_LOAD_ONLY.value = true;
    gf_invalidateRegion(WindowRegion::SettingsArea);
    EXPECT_TRUE(plainArea(paint(), lf_textBox(5, 343, "(next in 19 min)"), lightBlue));
}

TEST_F(MainWindowTest, ParkRowsShowTheParkAirportAndItsParking) {
    gf_setWindowText(&MainWindow::parkIcaoText, "EDDF (FRA)", WindowRegion::ParkBand);
    ui::Image shot = paint();
    // The file is not read yet: the airport alone, in yellow.
    EXPECT_TRUE(textAt(shot, 5, 399, "EDDF (FRA)", yellow, black));
    // The rest of the first row and the whole second row stay empty until the file is read.
    EXPECT_TRUE(plainArea(shot, ui::Rect{85, 393, 880, 448}, black));
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 420, 880, 448}, black));

    MainWindow& w = mainWindow;
    // From here on the rows show their details, and the airport itself changes from yellow to
    // lime.
    w.parkFileRead.store(true);
    gf_setWindowText(&MainWindow::parkAirportName, "Frankfurt Main", WindowRegion::ParkBand);
    gf_setWindowText(&MainWindow::parkPublisher, "stock", WindowRegion::ParkBand);
    gf_setWindowText(&MainWindow::qualityText, "80/45", WindowRegion::ParkBand);
    gf_setWindowText(&MainWindow::reservedStandText, "V155", WindowRegion::ParkBand);
    w.parkTrafficWeek.store(12);
    w.parkUpdates.store(42);
    w.standCount.store(317);
    w.parkedLiveCount.store(9);
    // The counters above are plain stores and need this request to become visible.
    gf_invalidateRegion(WindowRegion::ParkBand);
    shot = paint();
    EXPECT_TRUE(textAt(shot, 5, 399, "EDDF (FRA)", lime, black));
    // The leading space belongs to the text, which starts at x 85; the name, the publisher and the
    // week are one string.
    EXPECT_TRUE(textAt(shot, 85, 399, " Frankfurt Main, stock, wk=12", lime, black));
    EXPECT_TRUE(plainArea(shot, lf_textBox(370, 399, "*S*"), black));
    EXPECT_TRUE(textAt(shot, 430, 399, "qf: 80/45", lime, black));
    // Red as long as reservedStandFound is false; the same text turns lime in the second part.
    EXPECT_TRUE(textAt(shot, 571, 399, "reserved stand: V155", red, black));
    EXPECT_TRUE(textAt(shot, 748, 399, "# updates:   42", lime, black));
    EXPECT_TRUE(textAt(shot, 5, 427, "# stands: 317", lime, black));
    EXPECT_TRUE(textAt(shot, 111, 427, "parked live:   9", lime, black));
    EXPECT_TRUE(plainArea(shot, ui::Rect{249, 427, 707, 447}, black));  // no averages, no statics
    // Takes the place of the "max park" text while no maximum is set.
    EXPECT_TRUE(textAt(shot, 708, 427, "no max park live", lime, black));

    // The second part switches on what the first one showed as absent: the "(h)" mark behind the
    // publisher, "*S*", both averages, the static count and the maximum.
    w.handmadeParkFile.store(true);
    w.softFitShown.store(true);
    w.reservedStandFound.store(true);
    // A fraction is shown only when there is one: 10.5 appears as "10.5", 3.0 as "3". The live
    // average stands at x 249, the static one at x 571.
    w.avgLiveParkedHours.store(10.5f);
    w.avgStaticHours.store(3.0f);
    w.maxParkCount.store(95);
    w.maxParkPercent.store(30);
    w.parkedStaticCount.store(88);
    gf_invalidateRegion(WindowRegion::ParkBand);
    shot = paint();
    EXPECT_TRUE(textAt(shot, 85, 399, " Frankfurt Main, stock (h), wk=12", lime, black));
    EXPECT_TRUE(textAt(shot, 370, 399, "*S*", lime, black));
    EXPECT_TRUE(textAt(shot, 571, 399, "reserved stand: V155", lime, black));
    EXPECT_TRUE(textAt(shot, 249, 427, "average fit: 10.5", lime, black));
    EXPECT_TRUE(textAt(shot, 430, 427, "parked static:  88", lime, black));
    EXPECT_TRUE(textAt(shot, 571, 427, "average fit: 3", lime, black));
    EXPECT_TRUE(textAt(shot, 708, 427, "max park:  95 (=30 %)", lime, black));

    // With WEEK on the statics' average is not shown.
    WEEK.value = true;
    // The average is still 3.0, so only WEEK can be what removes it.
    gf_invalidateRegion(WindowRegion::ParkBand);
    EXPECT_TRUE(plainArea(paint(), lf_textBox(571, 427, "average fit: 3"), black));
}

TEST_F(MainWindowTest, CountersFollowTheLiveAircraftAndRepaintTheirBands) {
    mainWindow.trafficRunPending.store(false);
    // The counts need their surroundings: the live count is drawn only with the link up, the
    // parked count only once the park file is read.
    mainWindow.rtLinkUp.store(true);
    trafficStatus.store(FeedStatus::Receiving);
    mainWindow.parkFileRead.store(true);
    gf_setWindowText(&MainWindow::parkIcaoText, "EDDF (FRA)", WindowRegion::ParkBand);
    const auto ac = [](SimState s, MotionState m) {
        LiveAc a;
        a.simState = s;
        a.motionState = m;
        return a;
    };
    // Only aircraft in the simulator count, and parked ones are counted apart. Taxi and Airborne
    // give 2 live, Parked gives 1 parked; the buffered, the removing and the queued aircraft
    // appear in neither number, whatever their motion.
    liveAcs = {ac(SimState::InSim, MotionState::Taxi),      ac(SimState::InSim, MotionState::Airborne),
               ac(SimState::InSim, MotionState::Parked),    ac(SimState::Buffered, MotionState::Taxi),
               ac(SimState::Removing, MotionState::Parked), ac(SimState::CreateQueued, MotionState::New)};
    // Counts anew from liveAcs and requests the repaints itself: both new numbers appear below
    // without a gf_invalidateRegion call.
    gf_refreshCounters();
    EXPECT_EQ(mainWindow.liveCount.load(), 2u);
    EXPECT_EQ(mainWindow.parkedLiveCount.load(), 1u);
    EXPECT_EQ(mainWindow.parkedStaticCount.load(), 0u);
    ui::Image shot = paint();
    EXPECT_TRUE(textAt(shot, 642, 91, "live:   2", lime, black));
    EXPECT_TRUE(textAt(shot, 111, 427, "parked live:   1", lime, black));

    // Parking one aircraft moves it from one count to the other: 2 and 1 become 1 and 2.
    liveAcs[0].motionState = MotionState::Parked;
    gf_refreshCounters();
    shot = paint();
    EXPECT_TRUE(textAt(shot, 642, 91, "live:   1", lime, black));
    EXPECT_TRUE(textAt(shot, 111, 427, "parked live:   2", lime, black));
    // The list is global, so the made-up aircraft are removed before another test can meet them.
    liveAcs.clear();
}

TEST_F(MainWindowTest, MessageStripShowsMessagesAndErrors) {
    gf_showMessage("Scanning liveries ...", false);
    ui::Image shot = paint();
    // These four rows lie above the text at y 455 and so show the plain colour of the strip.
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 450, 880, 454}, lime));
    EXPECT_TRUE(textAt(shot, 3, 455, "Scanning liveries ...", yellow, lime));

    // An error takes the place of the message and turns the strip red.
    gf_showError("65: no Community folder");
    shot = paint();
    EXPECT_TRUE(plainArea(shot, ui::Rect{0, 450, 880, 454}, red));
    EXPECT_TRUE(textAt(shot, 3, 455, "65: no Community folder", yellow, red));
    gf_showMessage("hidden", false);
    // A message sent while an error is shown does not displace it.
    EXPECT_TRUE(textAt(paint(), 3, 455, "65: no Community folder", yellow, red));

    gf_clearError();
    // Clearing the error leaves an empty strip: neither the first message nor the hidden one comes
    // back.
    EXPECT_TRUE(plainArea(paint(), ui::Rect{0, 450, 880, 476}, lime));

    // A text that is not UTF-8 is not drawn: the strip keeps its colour and the log says why.
    gf_showMessage("bad \xff text", false);
    // The byte 0xff cannot occur in UTF-8, so the conversion fails and the whole text is dropped,
    // including its readable part.
    EXPECT_TRUE(plainArea(paint(), ui::Rect{0, 450, 880, 476}, lime));
    // Closed before reading, so that the file is complete.
    gf_closeLog();
    const std::string log = dvtn_test::TestFolder::read("Log.txt");
    // The log carries the bytes of the text as they came, the bad one included.
    EXPECT_NE(log.find("bad \xff text conversion exception"), std::string::npos);
}

TEST_F(MainWindowTest, ARepaintedAreaShowsWhatAFullRepaintShowsThere) {
    MainWindow& w = mainWindow;
    // The state is filled so that every band has texts, boxes or counters which an area below can
    // cut through.
    w.simConnected.store(true);
    w.flightRunning.store(true);
    w.rtLinkUp.store(true);
    w.trafficRunPending.store(false);
    trafficStatus.store(FeedStatus::Receiving);
    weatherStatus.store(FeedStatus::Stalled);
    w.qnhShown.store(1013);
    w.liveCount.store(42);
    w.liveryCount.store(1234);
    w.parkFileRead.store(true);
    w.maxParkCount.store(95);
    w.tbloAirportCount.store(3);
    gf_setWindowText(&MainWindow::simName, "MSFS 2024", WindowRegion::StatusBand);
    // Accented letters, a dash and a Chinese character put glyphs beyond ASCII into the partly
    // repainted band.
    gf_setWindowText(&MainWindow::userAcText, "Airbus A320neo \u00C5lesund \u2013 Z\u00FCrich \u4E2D",
                     WindowRegion::StatusBand);
    gf_setWindowText(&MainWindow::rtEditionText, "RT9 edition: professional", WindowRegion::StatusBand);
    gf_setWindowText(&MainWindow::parkIcaoText, "EDDF (FRA)", WindowRegion::ParkBand);
    gf_setWindowText(&MainWindow::parkAirportName, "Frankfurt Main", WindowRegion::ParkBand);
    gf_setWindowText(&MainWindow::reservedStandText, "V155", WindowRegion::ParkBand);
    // The letters gjpqy reach below the baseline, so the lower part of the text line has pixels to
    // compare too.
    gf_showMessage("Scanning liveries ... gjpqy", false);

    // Magenta is none of the colours expected in this window, so a pixel the painting leaves out
    // stands out.
    const ui::Colour unpainted{255, 0, 255};
    const ui::Image before(clientWidth, clientHeight, unpainted);
    ui::Image full = before;
    ui::Canvas whole(full);
    // The reference: the same paint function on an image without a clip area.
    gf_paintWindow(whole);
    // The place of the live count, which starts at (642, 91).
    const ui::Rect counter = ui::Rect::fromSize(642, 91, 78, 16);
    // After the five regions and the counter come awkward cuts: y 40 to 44 runs through the first
    // status row, y 100 to 119 crosses the line at 113, x 420 to 439 takes in parts of both the
    // Sim and the RT box, x 300 is a single column through all regions, and y 447 to 459 joins the
    // park band with the message strip.
    const ui::Rect areas[] = {
        gf_regionRect(WindowRegion::Header),
        gf_regionRect(WindowRegion::StatusBand),
        gf_regionRect(WindowRegion::SettingsArea),
        gf_regionRect(WindowRegion::ParkBand),
        gf_regionRect(WindowRegion::MessageStrip),
        counter,
        ui::Rect{10, 40, 200, 45},
        ui::Rect{0, 100, 880, 120},
        ui::Rect{640, 88, 700, 95},
        ui::Rect{0, 395, 880, 400},
        ui::Rect{300, 0, 301, 476},
        ui::Rect{420, 60, 440, 70},
        ui::Rect{0, 447, 880, 460},
    };
    for (const ui::Rect& area : areas) {
        SCOPED_TRACE(fmt::format("area {}, {} to {}, {}", area.left, area.top, area.right, area.bottom));
        // A fresh copy for each area, so nothing painted in an earlier round can hide a gap.
        ui::Image part = before;
        // The canvas is limited to the area, while gf_paintWindow is called just as for the full
        // image.
        ui::Canvas canvas(part, area);
        gf_paintWindow(canvas);
        EXPECT_TRUE(dvtn_test::repaintedArea(part, full, before, area));
    }
}

// A click on a check box repaints only its box and the settings area; what the window then shows
// is what a full repaint shows, on every row of boxes (the kinds of aircraft on row 203 included).
TEST_F(MainWindowTest, AClickedCheckBoxShowsWhatAFullRepaintShows) {
    // Finishes the first paint, so that later images differ only by what a click caused.
    paint();
    for (GuiBoolParameter* box : {&LOG, &LIGHT_AIRCRAFT, &HELICOPTERS, &HIGH_PERF_AIRCRAFT, &AEROWINX, &AUTO_RANGE}) {
        SCOPED_TRACE(box->name);
        ui::Control* control = box->hwnd.load();
        ASSERT_NE(control, nullptr);
        // The state is remembered instead of assumed, as the boxes need not start alike. A clicked
        // box stays changed for the following rounds.
        const bool was = window->isChecked(box->controlId);
        const ui::Image before = paint();
        ASSERT_TRUE(window->clickControl(box->controlId));
        // Shows only what the click itself asked to repaint.
        const ui::Image clicked = paint();
        EXPECT_NE(window->isChecked(box->controlId), was);
        // The same state painted completely. A label or neighbouring box that the click forgot
        // would now differ from the image before.
        window->invalidateAll();
        const ui::Image full = paint();
        EXPECT_TRUE(dvtn_test::repaintedArea(clicked, full, before, ui::Rect{0, 0, clientWidth, clientHeight}));
        const ui::Rect r = control->rect();
        // The comparison above would also hold if neither image showed the new mark, so at least
        // one pixel of the box has to change.
        bool changed = false;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                changed = changed || clicked.pixel(x, y) != before.pixel(x, y);
        EXPECT_TRUE(changed) << "the mark did not change on the window";
    }
}

// Reads one setting's value text from parameters.xml; "missing" when there is none.
std::string lf_savedValue(const std::string& name) {
    // The file is loaded anew at each call, so the result is what was saved and not what the
    // settings hold in memory. A file that cannot be loaded and a setting that is not in it both
    // give "missing".
    pugi::xml_document doc;
    if (!doc.load_file(gf_parametersFile().c_str()))
        return "missing";
    const pugi::xml_node element = gf_findParameterElement(doc, name);
    return element ? element.attribute("value").value() : "missing";
}

// The positions are passed as text, so a test can write values beyond the limits. LOG is there as
// a setting that saving a position must leave alone.
void lf_writeParameters(const std::string& x, const std::string& y) {
    // An ofstream does not create folders, so the folder has to exist first.
    std::filesystem::create_directories(gf_parametersFile().parent_path());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before initInstance reads it.
    std::ofstream(gf_parametersFile()) << "<?xml version=\"1.0\"?>\n<parameters>\n"
                                       << "<parameter name=\"LOG\" value=\"true\" />\n"
                                       << "<parameter name=\"MAIN_WINDOW_X\" value=\"" << x << "\" />\n"
                                       << "<parameter name=\"MAIN_WINDOW_Y\" value=\"" << y << "\" />\n"
                                       << "</parameters>\n";
}

// Unlike MainWindowTest it does not create the window in SetUp: the tests must write
// parameters.xml first. No texts are compared, so the font is not required.
class WindowPositionTest : public dvtn_test::FolderTest {
  protected:
    void SetUp() override {
        setenv("DVTN_DISPLAY", "headless", 1);
        gf_openLog();
    }
};

TEST_F(WindowPositionTest, TheWindowOpensAtTheSavedPositionUnlessItLiesAtALimit) {
    struct Case {
        const char *x, *y;
        int left, top;
        const char *savedX, *savedY;
    };
    // Each edge is judged by itself. A value at or beyond 30000 or -30000 falls back to its
    // default, 400 for x and 20 for y, while the other edge is kept: "50" with "30000" opens at
    // 50, 20. A negative value within the limits, such as -456, is valid.
    const Case cases[] = {
        {"123", "-456", 123, -456, "123", "-456"},
        {"30000", "-30000", 400, 20, "400", "20"},
        {"-30000", "30000", 400, 20, "400", "20"},
        {"99999", "-99999", 400, 20, "400", "20"},  // beyond the limits: clamped, then reset
        {"50", "30000", 50, 20, "50", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("x {} y {}", c.x, c.y));
        lf_writeParameters(c.x, c.y);
        // The settings are global and still hold the position of the case before; with the
        // defaults restored, the position can only come from the file.
        MAIN_WINDOW_X.value = MAIN_WINDOW_X.defaultValue;
        MAIN_WINDOW_Y.value = MAIN_WINDOW_Y.defaultValue;
        ASSERT_TRUE(initInstance(u"Dorvantine"));
        // The window is fetched again in each round, because initInstance has just created a new
        // one.
        const ui::Rect rect = mainWindow.hwnd.load()->rect();
        EXPECT_EQ(rect.left, c.left);
        EXPECT_EQ(rect.top, c.top);
        EXPECT_EQ(rect.width(), 880);
        // A position that was reset is also corrected in the file, so "30000" is found there as
        // "400".
        EXPECT_EQ(lf_savedValue("MAIN_WINDOW_X"), c.savedX);
        EXPECT_EQ(lf_savedValue("MAIN_WINDOW_Y"), c.savedY);
        EXPECT_EQ(lf_savedValue("LOG"), "true");  // the rest of the file stays
    }
}

TEST_F(WindowPositionTest, WithoutParametersTheWindowOpensAtTheDefaults) {
    ASSERT_TRUE(initInstance(u"Dorvantine"));
    EXPECT_EQ(mainWindow.hwnd.load()->rect(), ui::Rect::fromSize(400, 20, 880, 476));
    // Opening at the defaults does not write a position to the file.
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_X"), "missing");
}

TEST_F(WindowPositionTest, QuittingSavesThePositionButNeverOneAtALimit) {
    lf_writeParameters("100", "200");
    ASSERT_TRUE(initInstance(u"Dorvantine"));
    // The rectangle is passed in directly, so the window need not be moved; only left and top are
    // looked up afterwards.
    gf_saveWindowPosition(ui::Rect::fromSize(250, 60, 880, 476));
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_X"), "250");
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_Y"), "60");
    // A minimised window lies far off the screen: both edges keep their previous values.
    gf_saveWindowPosition(ui::Rect::fromSize(-32000, -32000, 160, 28));
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_X"), "250");
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_Y"), "60");
    // One edge at a limit, the other one saved.
    gf_saveWindowPosition(ui::Rect::fromSize(30000, -75, 880, 476));
    // Still 250 from the first save, not the 100 the file began with: a skipped edge keeps the
    // last good value.
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_X"), "250");
    EXPECT_EQ(lf_savedValue("MAIN_WINDOW_Y"), "-75");
    LOG.value = false;  // the other settings of the file are untouched by these saves
    EXPECT_EQ(lf_savedValue("LOG"), "true");
}

}  // namespace
}  // namespace zeb
