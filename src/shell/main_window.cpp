/*
 * Creates the program's window, paints all of its regions and keeps its traffic counters and saved
 * position up to date. initInstance loads the position, creates the window, installs its procedure
 * and only then publishes the pointer in mainWindow.hwnd. Painting works from mainWindow:
 * gf_paintWindow copies the texts under messageMutex, reads the numbers from atomics and draws
 * only the bands that the clip touches. gf_refreshCounters closes the circle by storing changed
 * counts and invalidating the region that shows them.
 */
#include "shell/main_window.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "base/config_params.h"
#include "base/log.h"
#include "base/parameters_xml.h"
#include "base/util/clocks.h"
#include "base/util/version.h"
#include "feed/feed_state.h"
#include "platform/os/utf_convert.h"
#include "shell/window_procedure.h"
#include "traffic/aircraft_records.h"
#include "traffic/park_airport_choice.h"
#include "traffic/parked_time_stats.h"

namespace zeb {

namespace {

// The window's brushes and pens: every fill is solid, every line one pixel wide.
constexpr ui::Colour redBrush{255, 0, 0};
constexpr ui::Colour lightBlueBrush{153, 204, 255};
constexpr ui::Colour blackBrush{0, 0, 0};
constexpr ui::Colour limeBrush{50, 205, 50};
constexpr ui::Colour yellowBrush{255, 255, 0};
constexpr ui::Colour blackPen{0, 0, 0};
constexpr ui::Colour whitePen{255, 255, 255};

// Text colours.
constexpr ui::Colour lime{50, 205, 50};
constexpr ui::Colour yellow{255, 255, 0};
constexpr ui::Colour red{255, 0, 0};
constexpr ui::Colour black{0, 0, 0};
constexpr ui::Colour grey{160, 160, 160};

// The separators of the settings rows; the five middle ones stop at the column line.
constexpr ui::Point rowLines[7][2] = {
    {{0, 140}, {880, 140}}, {{0, 168}, {642, 168}}, {{0, 196}, {642, 196}}, {{0, 224}, {642, 224}},
    {{0, 252}, {642, 252}}, {{0, 280}, {642, 280}}, {{0, 308}, {880, 308}},
};

// The header's copyright line.
constexpr const char* headerCopyright = "(c) 2026 the Dorvantine authors";

// The owner of the window object; mainWindow.hwnd points at it. The window lives until the
// process ends and is never destroyed: threads that post to it or invalidate it may still run
// while the process ends.
struct WindowOwner {
    std::unique_ptr<ui::Window> window;
};

// The object is made on the first call and never deleted. A plain static object would be destroyed
// at process exit, and the window with it, while other threads may still use the pointer.
WindowOwner& lf_windowOwner() {
    static WindowOwner* owner = new WindowOwner;
    return *owner;
}

// How the window is shown: DVTN_DISPLAY=headless never opens a real window, DVTN_DISPLAY=x11
// requires one; otherwise a real window when a display answers.
ui::DisplayMode lf_displayMode() {
    const char* mode = std::getenv("DVTN_DISPLAY");
    if (mode == nullptr)
        return ui::DisplayMode::Automatic;
    // The comparison is exact: any other value, such as "X11" in capitals, is treated like a
    // variable that is not set.
    const std::string_view m(mode);
    if (m == "headless")
        return ui::DisplayMode::Headless;
    if (m == "x11")
        return ui::DisplayMode::X11;
    return ui::DisplayMode::Automatic;
}

// Reads the saved position; a value at a limit (a window that was off every screen) goes back
// to its default, which is saved. A missing or unreadable parameters.xml leaves the defaults.
void lf_loadWindowPosition() {
    pugi::xml_document doc;
    if (!doc.load_file(gf_parametersFile().c_str()))
        return;
    // The two coordinates are judged apart: if only x sits at a limit, x goes back to its default
    // and the saved y is kept.
    for (NumParameter<int>* edge : {&MAIN_WINDOW_X, &MAIN_WINDOW_Y}) {
        edge->read(doc, false);
        if (edge->value == edge->minValue || edge->value == edge->maxValue) {
            edge->setClamped(edge->defaultValue);
            edge->save();
        }
    }
}

// The texts that painting shows, copied under messageMutex so that drawing holds no lock.
struct PaintTexts {
    std::string messageText, errorText, userAcText, parkAirportName, parkPublisher, qualityText, simName, rtEditionText,
        userStand, objectIdText, parkIcaoText, reservedStandText;
};

PaintTexts lf_copyTexts() {
    MainWindow& w = mainWindow;
    std::lock_guard lock(w.messageMutex);
    // The values are matched to the members by position. All of them are strings, so a changed
    // order on one side still compiles but paints texts in the wrong places.
    return PaintTexts{w.messageText,   w.errorText,    w.userAcText,   w.parkAirportName,
                      w.parkPublisher, w.qualityText,  w.simName,      w.rtEditionText,
                      w.userStand,     w.objectIdText, w.parkIcaoText, w.reservedStandText};
}

template <typename T>
T lf_get(const std::atomic<T>& value) {
    // Relaxed reads are enough for single numbers on the screen. They give no order between
    // values, so two counters in one paint may stem from different moments; do not use this to
    // guard other data.
    return value.load(std::memory_order_relaxed);
}

// Whether the clip meets what may be drawn inside `area`, its texts' glyphs included.
bool lf_meetsClip(const ui::Canvas& canvas, const ui::Rect& area) {
    return !ui::gf_textReach(area).intersected(canvas.clip()).empty();
}

// A label whose rows, from x to the window's right edge, miss the clip is skipped before its
// text is even converted.
void lf_drawText(ui::Canvas& canvas, int x, int y, std::string_view text, ui::Colour colour) {
    // The width of the text is not known yet, so the test takes the whole rest of the row up to
    // the right edge.
    if (!lf_meetsClip(canvas, ui::Rect{x, y, clientWidth, y + ui::gf_textLineHeight()}))
        return;
    // A text that cannot be converted is logged and left out, and the rest of the window is still
    // painted. Exceptions of other types go through to the caller.
    try {
        canvas.drawText(ui::Point{x, y}, gf_utf8ToWide(std::string(text)), colour);
    } catch (const win32::Utf8ConversionException& e) {
        gf_log(fmt::format("{} conversion exception {}, error code: {}", text, e.what(), e.errorCode()));
    } catch (const std::overflow_error& e) {
        gf_log(fmt::format("{} {}", text, e.what()));
    }
}

// Whether a setting's control is usable; a control not created yet counts as enabled.
bool lf_enabled(const GuiControl& control) {
    // Because of the null test, the labels are black rather than grey in a paint that comes before
    // the controls exist.
    return control.hwnd.load() == nullptr || control.isEnabled();
}

ui::Colour lf_yellowWhenOn(bool on) {
    return on ? yellow : black;
}

template <typename P>
ui::Colour lf_greyAtDefault(const P& setting) {
    // Yellow points out a value that the user has changed from its default.
    return setting.value == setting.defaultValue ? grey : yellow;
}

// The simulator's colour: lime while a flight runs with a known user aircraft, yellow while
// connected, red otherwise.
ui::Colour lf_simColour(const PaintTexts& t) {
    if (lf_get(mainWindow.simConnected)) {
        if (lf_get(mainWindow.flightRunning) && !t.userAcText.empty())
            return lime;
        return yellow;
    }
    return red;
}

// The order of the tests matters: a pending traffic run gives black whatever the link does. With
// the link up, lime needs a receiving traffic feed; a stalled or stopped one gives yellow. Red
// remains for no link.
ui::Colour lf_rtColour() {
    const MainWindow& w = mainWindow;
    if (lf_get(w.trafficRunPending))
        return blackBrush;
    if (lf_get(w.rtLinkUp))
        return trafficStatus.load(std::memory_order_relaxed) == FeedStatus::Receiving ? limeBrush : yellowBrush;
    return redBrush;
}

// Two coloured boxes stand side by side in the middle, the simulator's from x 397 and RT's from
// 425. The simulator's texts are to the left of them and the feed's texts to the right.
void lf_paintStatusBand(ui::Canvas& c, const PaintTexts& t) {
    const MainWindow& w = mainWindow;
    const ui::Colour simColour = lf_simColour(t);
    c.fillRect(ui::Rect{397, 30, 425, 112}, simColour);
    lf_drawText(c, 398, 63, "Sim", black);
    if (lf_get(w.simConnected)) {
        // The stand is added only when one is known, giving a line such as "<name>, user stand
        // A12".
        std::string simLine = t.simName;
        if (!t.userStand.empty())
            simLine += ", user stand " + t.userStand;
        lf_drawText(c, 5, 35, simLine, simColour);
        // An unknown user model turns this line yellow even when the box beside it is lime.
        lf_drawText(c, 5, 63, t.userAcText, lf_get(w.userModelKnown) ? simColour : yellow);
    } else {
        // Without a connection the line shows which simulator the setting selects: "MSFS 2020
        // mode" or "MSFS 2024 mode".
        lf_drawText(c, 5, 35, fmt::format("MSFS 20{} mode", MSFS_2020.value ? "20" : "24"), lime);
    }
    // Zero is shown as "..." and not as a number. Here the missing count is red, while the two
    // counts that follow use yellow.
    const std::uint64_t liveries = lf_get(w.liveryCount);
    if (liveries != 0)
        lf_drawText(c, 5, 91, fmt::format("# liveries: {}", liveries), lime);
    else
        lf_drawText(c, 5, 91, "# liveries: ...", red);
    const std::uint64_t parvolan = lf_get(w.parvolanCount);
    if (parvolan != 0)
        lf_drawText(c, 141, 91, fmt::format("# {}: {}", "parvolan", parvolan), lime);
    else
        lf_drawText(c, 141, 91, std::string("# ") + "parvolan" + ": ...", yellow);
    const std::uint64_t thirdp = lf_get(w.thirdpCount);
    if (thirdp != 0)
        lf_drawText(c, 278, 91, fmt::format("# thirdp: {}", thirdp), lime);
    else
        lf_drawText(c, 278, 91, "# thirdp: ...", yellow);

    c.fillRect(ui::Rect{425, 30, 453, 112}, lf_rtColour());
    lf_drawText(c, 430, 63, "RT", black);
    // With the link down the area to the right of the RT box stays black, whatever the feed states
    // still say.
    if (lf_get(w.rtLinkUp)) {
        lf_drawText(c, 458, 35, t.rtEditionText, lime);
        const FeedStatus weather = weatherStatus.load(std::memory_order_relaxed);
        if (weather != FeedStatus::Stopped)
            lf_drawText(c, 458, 63, "Weather", weather == FeedStatus::Receiving ? lime : yellow);
        const FeedStatus traffic = trafficStatus.load(std::memory_order_relaxed);
        if (traffic != FeedStatus::Stopped)
            lf_drawText(c, 458, 91, "Traffic", traffic == FeedStatus::Receiving ? lime : yellow);
    }
    // Drawn after both fills, because x 425 is the left edge of the RT box and its fill would
    // cover the line.
    c.line(ui::Point{425, 29}, ui::Point{425, 112}, blackPen);
}

// Completes the right end of the status band. A stalled feed still shows its last value; only a
// stopped feed hides it.
void lf_paintFeedValues(ui::Canvas& c) {
    const MainWindow& w = mainWindow;
    if (!lf_get(w.rtLinkUp))
        return;
    // A value of zero or below counts as no pressure known and is not shown.
    if (weatherStatus.load(std::memory_order_relaxed) != FeedStatus::Stopped && lf_get(w.qnhShown) > 0)
        lf_drawText(c, 642, 63, fmt::format("qnh: {:4}", lf_get(w.qnhShown)), lime);
    // The count is padded to three places, so 7 appears as "live:   7" and the text keeps its
    // length up to 999. It leaves parked aircraft out, see gf_refreshCounters.
    if (trafficStatus.load(std::memory_order_relaxed) != FeedStatus::Stopped)
        lf_drawText(c, 642, 91, fmt::format("live: {:3}", lf_get(w.liveCount)), lime);
}

// One painted label of the settings area: its text, x, the row of its setting's control and
// its colour rule.
struct Label {
    // Only a view: the table below fills it with literals, which live as long as the program. A
    // temporary string put here would be gone before it is drawn.
    std::string_view text;
    int x;
    // Taken from the control itself, so a label moves along when its control gets another row.
    int row;
    ui::Colour colour;
};

// Builds the table anew on every paint, since the colours and one of the texts depend on the
// present settings. The few texts with numbers in them follow after the table.
void lf_paintSettingsLabels(ui::Canvas& c, const PaintTexts& t) {
    const MainWindow& w = mainWindow;
    const ui::Colour greyWhen2024 = MSFS_2020.value ? black : grey;
    const ui::Colour greyWhenOff = AUTO_RANGE.value ? black : grey;
    auto greyWhenDisabled = [](const GuiControl& control) { return lf_enabled(control) ? black : grey; };
    // Read once, so that the parking label's text and colour and the countdown further down agree
    // within one paint even if the parking calculation starts or ends meanwhile.
    const bool parkingBusy = staticParkingBusy.load(std::memory_order_relaxed);

    const Label labels[] = {
        {"Aerowinx", 672, AEROWINX.row, lf_yellowWhenOn(AEROWINX.value)},
        {"Log", 672, LOG.row, black},
        {"Stay on top", 768, ALWAYS_ON_TOP.row, lf_yellowWhenOn(ALWAYS_ON_TOP.value)},
        {"Learn Soft", 768, LEARN_SOFT.row, black},
        {"Nav lights", 672, NAV_LIGHTS_WHILE_PARKED.row, black},
        {"GUID changes", 768, GUID_CHANGES.row, GUID_CHANGES.value ? black : yellow},
        {"objectids", 768, CALLSIGN_OBJECTIDS.row, greyWhen2024},
        {"Install path:", 25, ALL_INSTALL_PATH.row, greyWhen2024},
        {"Scan for liveries", 25, SCAN_LIVERIES.row, lf_yellowWhenOn(SCAN_LIVERIES.value)},
        {"Automatic, selector:", 237, LIG_AUTOMATIC.row, black},
        {"Prioritize", 450, LIG_PRIORITIZE.row, black},
        {"Stub", 556, SUPPRESS_STUB.row, black},
        {"Scan for addon airports", 25, SCAN_AIRPORTS.row, lf_yellowWhenOn(SCAN_AIRPORTS.value)},
        {"Max aircraft matching depth", 5, MATCHING_DEPTH.row, black},
        {"Optional:", 253, LIGHT_AIRCRAFT.row, black},
        {"Light aircraft", 343, LIGHT_AIRCRAFT.row, greyWhenDisabled(LIGHT_AIRCRAFT)},
        {"Helicopters", 450, HELICOPTERS.row, greyWhenDisabled(HELICOPTERS)},
        {"FighterJets", 556, HIGH_PERF_AIRCRAFT.row, greyWhenDisabled(HIGH_PERF_AIRCRAFT)},
        {"Traffic injection", 5, LATERAL_RANGE.row, black},
        {"radius:", 167, LATERAL_RANGE.row, black},
        {"nm,  or", 260, LATERAL_RANGE.row, black},
        {"auto range", 343, AUTO_RANGE.row, black},
        {"ah:", 430, AUTO_RANGE_ABOVE_HEIGHT.row, greyWhenOff},
        {"ft", 510, AUTO_RANGE_ABOVE_HEIGHT.row, greyWhenOff},
        {"Callsigns", 5, BLOCK_CALLSIGN.row, black},
        {"block:", 172, BLOCK_CALLSIGN.row, black},
        {"oid:", 430, CALLSIGN_2_OBJECTID.row, black},
        {"Collision avoidance", 5, COLLISION_USER_GND.row, black},
        {"User ground", 237, COLLISION_USER_GND.row, black},
        {"User air", 343, COLLISION_USER_AIR.row, black},
        {"Live X parked", 450, COLLISION_LIVE_PARKED_GND.row, black},
        {parkingBusy ? "Airport parking active" : "Airport parking", 5, CUSTOM_MAX_PARK.row,
         parkingBusy ? yellow : black},
        {"generic max park:", 217, CUSTOM_MAX_PARK.row, lf_greyAtDefault(CUSTOM_MAX_PARK)},
        {"max live:", 536, MAX_LIVE.row, lf_greyAtDefault(MAX_LIVE)},
        {"Straight push backs only", 672, STRAIGHT_PBS_ONLY.row, STRAIGHT_PBS_ONLY.value ? black : grey},
        {"destination:", 139, DESTINATION.row, black},
        {"range:", 303, AIRPORT_RANGE.row, black},
        {"nm", 393, AIRPORT_RANGE.row, black},
        {"height above gnd:", 440, AIRPORT_HEIGHT.row, black},
        {"ft", 621, AIRPORT_HEIGHT.row, black},
        {"Fake", 25, PARK_FAKE.row, black},
        {"Week", 91, WEEK.row, black},
        {"Soft", 171, PARK_SOFT.row, black},
        {"wanted: ", 264, parking_percentage.row, black},
        {"%", 363, parking_percentage.row, black},
        {"ILO", 450, INITIAL_LOAD_ONLY.row, lf_yellowWhenOn(INITIAL_LOAD_ONLY.value)},
        {"Max fit:", 506, MAX_FIT_FL.row, black},
    };
    // The whole table is walked, also when a small part is repainted; lf_drawText drops the labels
    // whose rows miss the clip.
    for (const Label& label : labels)
        lf_drawText(c, label.x, label.row, label.text, label.colour);

    // The plural follows the count: "1 airport in TBLO folder", "2 airports in TBLO folder".
    const int tblo = lf_get(w.tbloAirportCount);
    if (tblo > 0)
        lf_drawText(c, 217, SCAN_AIRPORTS.row,
                    fmt::format("{} airport{} in {} folder", tblo, tblo == 1 ? "" : "s", "TBLO"), yellow);
    // The result is shown only while a callsign is entered, so an old object id disappears when
    // the field is emptied.
    if (!t.objectIdText.empty() && !CALLSIGN_2_OBJECTID.value.empty())
        lf_drawText(c, 561, CALLSIGN_2_OBJECTID.row, t.objectIdText, black);
    // lf_every30Seconds stores 19 down to 1 and then 20 in the minute that starts with the
    // renewal. The bounds hide the 20, and also a value of 0. While parking is computed, or when
    // renewals are switched off, there is no countdown either.
    const int minutes = lf_get(w.minutesToRenewal);
    if (parkAirportLoaded.load(std::memory_order_relaxed) && !parkingBusy && !INITIAL_LOAD_ONLY.value && minutes > 0 &&
        minutes < 20)
        lf_drawText(c, 5, AIRPORT_RANGE.row, fmt::format("(next in {} min)", minutes), black);
}

// Shows as much as is known about the airport: nothing without an ICAO text, the code alone in
// yellow until its parking file has been read, and after that both rows in full.
void lf_paintParkRows(ui::Canvas& c, const PaintTexts& t) {
    const MainWindow& w = mainWindow;
    if (t.parkIcaoText.empty())
        return;
    // The first row comes from mainWindow and the second lies 28 pixels below it, the same step as
    // between the settings rows.
    const int y = w.parkRowY;
    const int y2 = y + 28;
    const bool fileRead = lf_get(w.parkFileRead);
    lf_drawText(c, 5, y, t.parkIcaoText, fileRead ? lime : yellow);
    if (!fileRead)
        return;
    lf_drawText(c, 85, y,
                fmt::format(" {}, {}{}, wk={}", t.parkAirportName, t.parkPublisher,
                            lf_get(w.handmadeParkFile) ? " (h)" : "", lf_get(w.parkTrafficWeek)),
                lime);
    if (lf_get(w.softFitShown))
        lf_drawText(c, 370, y, "*S*", lime);
    lf_drawText(c, 430, y, fmt::format("qf: {}", t.qualityText), lime);
    // Red tells the user that a stand is reserved but was not found.
    if (!t.reservedStandText.empty())
        lf_drawText(c, 571, y, fmt::format("reserved stand: {}", t.reservedStandText),
                    lf_get(w.reservedStandFound) ? lime : red);
    lf_drawText(c, 748, y, fmt::format("# updates: {:4}", lf_get(w.parkUpdates)), lime);

    lf_drawText(c, 5, y2, fmt::format("# stands: {:3}", lf_get(w.standCount)), lime);
    lf_drawText(c, 111, y2, fmt::format("parked live: {:3}", lf_get(w.parkedLiveCount)), lime);
    // An average of zero means there is nothing to average, so the label is left out.
    const float liveHours = lf_get(w.avgLiveParkedHours);
    if (liveHours > 0)
        lf_drawText(c, 249, y2, fmt::format("average fit: {}", gf_hoursText(liveHours)), lime);
    // Read once because three tests depend on it: above zero the count of statics is shown, and at
    // zero the last column says that there is no maximum instead of giving a number and a
    // percentage.
    const int maxPark = lf_get(w.maxParkCount);
    if (maxPark > 0) {
        lf_drawText(c, 430, y2, fmt::format("parked static: {:3}", lf_get(w.parkedStaticCount)), lime);
        const float staticHours = lf_get(w.avgStaticHours);
        // With the week setting on, the average for statics is not shown even when there is one.
        if (!WEEK.value && staticHours > 0)
            lf_drawText(c, 571, y2, fmt::format("average fit: {}", gf_hoursText(staticHours)), lime);
    }
    if (maxPark == 0)
        lf_drawText(c, 708, y2, "no max park live", lime);
    else
        lf_drawText(c, 708, y2, fmt::format("max park: {:3} (={} %)", maxPark, lf_get(w.maxParkPercent)), lime);
}

// An error takes precedence: while there is an error text the strip is red and a waiting message
// stays hidden until the error is cleared. Without either text the strip is plain lime.
void lf_paintMessageStrip(ui::Canvas& c, const PaintTexts& t) {
    const ui::Rect strip = gf_regionRect(WindowRegion::MessageStrip);
    if (!t.errorText.empty()) {
        c.fillRect(strip, redBrush);
        lf_drawText(c, 3, 455, t.errorText, yellow);
    } else {
        c.fillRect(strip, limeBrush);
        if (!t.messageText.empty())
            lf_drawText(c, 3, 455, t.messageText, yellow);
    }
}

}  // namespace

bool initInstance(const std::u16string& title) {
    // The window object is built before the entry runs; give a slow start a short while.
    for (int tests = 1; !mainWindow.ready.load(); ++tests) {
        // The test fails on the nineteenth look, after 18 sleeps of 50 ms, so the wait lasts about
        // 900 ms at most.
        if (tests == 19)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Has to come before the options are filled, since the rectangle is built from the two
    // coordinates it loads.
    lf_loadWindowPosition();
    ui::WindowOptions options;
    options.caption = title;
    options.rect = ui::Rect::fromSize(MAIN_WINDOW_X.value, MAIN_WINDOW_Y.value, clientWidth, clientHeight);
    options.background = blackBrush;
    options.display = lf_displayMode();
    std::string error;
    std::unique_ptr<ui::Window> window = ui::Window::create(options, &error);
    // On failure nothing has been published: mainWindow.hwnd is not touched, and the reason is in
    // the log.
    if (!window) {
        gf_log(fmt::format("window not created: {}", error));
        return false;
    }
    // The edit fields sit on the light-blue settings area.
    window->setEditBackground(lightBlueBrush);
    // Installed before the pointer is published and before messages are pumped, so the first paint
    // already goes through the procedure.
    gf_installWindowProcedure(*window);
    // The release store makes the finished set-up visible to a thread that reads the pointer with
    // acquire. It must stand before the move below, after which the local pointer is null; the
    // window object itself stays where it is.
    mainWindow.hwnd.store(window.get(), std::memory_order_release);
    lf_windowOwner().window = std::move(window);
    // Shown and painted before anything else is handled.
    mainWindow.hwnd.load()->invalidateAll();
    mainWindow.hwnd.load()->pumpUntilIdle();
    return true;
}

// Called about once a second by the main loop thread, which owns the aircraft lists. Values are
// stored and regions invalidated only on a change, so a quiet second causes no repaint.
void gf_refreshCounters() {
    MainWindow& w = mainWindow;
    const auto parkedLive = static_cast<std::uint64_t>(gf_countLiveParked(true));
    std::uint64_t moving = 0;
    // Counts the aircraft that are in the simulator and not parked; the parked ones have their own
    // counter in the park band.
    for (const LiveAc& ac : liveAcs)
        if (ac.simState == SimState::InSim && ac.motionState != MotionState::Parked)
            ++moving;
    if (moving != w.liveCount.load(std::memory_order_relaxed)) {
        w.liveCount.store(moving, std::memory_order_relaxed);
        gf_invalidateRegion(WindowRegion::StatusBand);
    }
    const auto parkedStatic = static_cast<std::uint64_t>(gf_countStatics(true));
    // Both parked counts are painted in the same band, so a change of either one stores both and
    // asks for a single repaint.
    if (parkedStatic != w.parkedStaticCount.load(std::memory_order_relaxed) ||
        parkedLive != w.parkedLiveCount.load(std::memory_order_relaxed)) {
        w.parkedStaticCount.store(parkedStatic, std::memory_order_relaxed);
        w.parkedLiveCount.store(parkedLive, std::memory_order_relaxed);
        gf_invalidateRegion(WindowRegion::ParkBand);
    }
}

// Saves the new position first and then puts back a coordinate that ended at a limit. The axes are
// handled apart: a window pushed off one side keeps its old x but takes its new y.
void gf_saveWindowPosition(const ui::Rect& rect) {
    // Kept before the new values overwrite them. They are sound to return to because
    // lf_loadWindowPosition has already replaced values at a limit.
    const int oldX = MAIN_WINDOW_X.value;
    const int oldY = MAIN_WINDOW_Y.value;
    MAIN_WINDOW_X.setClamped(rect.left);
    MAIN_WINDOW_X.save();
    MAIN_WINDOW_Y.setClamped(rect.top);
    MAIN_WINDOW_Y.save();
    // A position at a limit is never kept.
    if (MAIN_WINDOW_X.value == MAIN_WINDOW_X.minValue || MAIN_WINDOW_X.value == MAIN_WINDOW_X.maxValue) {
        MAIN_WINDOW_X.setClamped(oldX);
        MAIN_WINDOW_X.save();
    }
    if (MAIN_WINDOW_Y.value == MAIN_WINDOW_Y.minValue || MAIN_WINDOW_Y.value == MAIN_WINDOW_Y.maxValue) {
        MAIN_WINDOW_Y.setClamped(oldY);
        MAIN_WINDOW_Y.save();
    }
}

void gf_paintWindow(ui::Canvas& c) {
    // The lock is held only for this copy, so slow drawing does not hold up threads that set
    // texts.
    const PaintTexts t = lf_copyTexts();
    // Painted from back to front: first the fills of the five regions, then the separating lines,
    // then the texts. A fill moved further down would wipe out what was drawn before it.
    c.fillRect(gf_regionRect(WindowRegion::Header), blackBrush);
    c.fillRect(gf_regionRect(WindowRegion::StatusBand), blackBrush);
    c.fillRect(gf_regionRect(WindowRegion::SettingsArea), lightBlueBrush);
    c.fillRect(gf_regionRect(WindowRegion::ParkBand), blackBrush);
    c.fillRect(gf_regionRect(WindowRegion::MessageStrip), limeBrush);
    // The white lines mark the borders between the regions and run across the whole width of 880.
    for (int y : {28, 113, 449, 392})
        c.line(ui::Point{0, y}, ui::Point{880, y}, whitePen);
    if (lf_meetsClip(c, gf_regionRect(WindowRegion::Header))) {
        lf_drawText(c, 3, 7, fmt::format("Version {}", programVersion().text()), lime);
        lf_drawText(c, 390, 7, programName, lime);
        lf_drawText(c, 632, 7, headerCopyright, lime);
    }
    // The lines are 28 pixels apart, from 140 to 308, and bound the rows of the settings area.
    for (const auto& segment : rowLines)
        c.line(segment[0], segment[1], blackPen);
    // The column line at x 642 is where the five short separators end; the column to its right has
    // none of its own.
    c.line(ui::Point{642, 140}, ui::Point{642, 308}, blackPen);
    // Each band's fills and line boxes lie inside its region: a band whose region, with what its
    // glyphs may reach beyond it, misses the clip is not painted at all.
    if (lf_meetsClip(c, gf_regionRect(WindowRegion::StatusBand))) {
        lf_paintStatusBand(c, t);
        lf_paintFeedValues(c);
    }
    if (lf_meetsClip(c, gf_regionRect(WindowRegion::SettingsArea)))
        lf_paintSettingsLabels(c, t);
    if (lf_meetsClip(c, gf_regionRect(WindowRegion::ParkBand)))
        lf_paintParkRows(c, t);
    // Called without a clip test. Its own fill replaces the lime one made above, which is how the
    // strip turns red for an error.
    lf_paintMessageStrip(c, t);
}

}  // namespace zeb
