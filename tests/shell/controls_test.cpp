// The window's controls in a headless main window: every click and every Enter as the user makes
// them, answered on the message line, in parameters.xml and in the requests to the main loop.
#include "shell/controls.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "airportdata/airport_table.h"
#include "airportdata/park_file_state.h"
#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/message_line.h"
#include "base/run_clock.h"
#include "base/thread_registry.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "platform/os/utf_convert.h"
#include "shell/edit_commands.h"
#include "shell/run_requests.h"
#include "support/settings_fixture.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/parking_controls.h"
#include "traffic/traffic_reset.h"

namespace fs = std::filesystem;

namespace {

using namespace zeb;

// Drives the window's controls through a headless window and checks what the handlers leave
// behind: control state, message line, saved parameters, and the flags and exit requests meant for
// the main loop. SetUp publishes the window through mainWindow, routes its commands to
// lf_HandleWMCOMMAND, creates the controls and then puts a recorder in place of the exit sequence.
// The tests act through click and enter, which pump the window until the command has been handled,
// so results can be read directly afterwards. Exit requests arrive on other threads and must be
// collected with takeExits.
class ControlsTest : public dvtn_test::SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ui::WindowOptions options;
        options.display = ui::DisplayMode::Headless;
        window = ui::Window::create(options);
        ASSERT_TRUE(window);
        mainWindow.hwnd.store(window.get());
        // The same entry point serves button clicks and Enter in a field, so the tests run the
        // real dispatch by control id and not single handlers.
        window->setCommandHandler([this](ui::ControlId id) { lf_HandleWMCOMMAND(*window, id); });
        lf_createControls(*window);
        // The recorder only notes reason and delay, so a requested restart neither counts down nor
        // posts anything to the window. It runs on the thread of the request, hence the mutex
        // around the list.
        gf_setExitSequence([this](ExitReason r, int delay) {
            std::lock_guard lock(exitsMutex);
            exits.emplace_back(r, delay);
        });
    }
    void TearDown() override {
        // The window is a member and lives until the fixture is destroyed. Clearing the global
        // pointer here keeps it from outliving the window it points to.
        mainWindow.hwnd.store(nullptr);
        SettingsTest::TearDown();
    }
    // Enables the control first, since several are created disabled and some handlers disable
    // their own button. The click only queues work: without the pump the checks that follow could
    // run before the handler.
    void click(const GuiControl& c) {
        c.enable(true);
        ASSERT_TRUE(window->clickControl(c.controlId));
        window->pumpUntilIdle();
    }
    // Types the text into the field and presses Enter.
    void enter(const GuiControl& c, const std::u16string& text) {
        c.enable(true);
        // Emptying the field first makes the typed text the whole content, so an empty text means
        // Enter in an empty field. The focus must be set before typing, because keys go to the
        // focused control.
        window->setText(c.controlId, u"");
        ASSERT_TRUE(window->setFocus(c.controlId));
        window->typeText(text);
        window->pressKey(ui::Key::Enter);
        window->pumpUntilIdle();
    }
    std::string fieldText(const GuiControl& c) const { return gf_wideToUtf8(window->text(c.controlId)); }
    static std::string message() { return gf_windowText(&MainWindow::messageText); }
    // The exit requests made so far (each runs its sequence on a thread of its own).
    std::vector<std::pair<ExitReason, int>> takeExits() {
        // Waits up to 5 s for the request threads, because an exit still on its way would
        // otherwise be missed here and turn up in a later check. An empty result means that all of
        // them have ended.
        EXPECT_TRUE(gf_waitForThreads(std::chrono::seconds(5)).empty());
        std::lock_guard lock(exitsMutex);
        // While exitingFlag is set, a further request starts no new sequence. Resetting it lets
        // the next step of the same test request an exit again.
        exitingFlag.store(false);
        // Hands over the list and leaves an empty one, so each call reports only the exits since
        // the previous call.
        return std::exchange(exits, {});
    }

    std::unique_ptr<ui::Window> window;
    std::mutex exitsMutex;
    std::vector<std::pair<ExitReason, int>> exits;
};

using Exits = std::vector<std::pair<ExitReason, int>>;

TEST_F(ControlsTest, EveryControlIsCreatedWhereTheTableSays) {
    struct Case {
        const GuiControl& c;
        ui::ControlKind kind;
        ui::Rect rect;
        bool enabled;
    };
    // Position, size and initial state together: the check boxes listed here start enabled, while
    // the edit fields and buttons start disabled until something enables them.
    const Case cases[] = {
        {MSFS_2020, ui::ControlKind::CheckBox, ui::Rect::fromSize(5, 121, 12, 12), true},
        {ALL_INSTALL_PATH, ui::ControlKind::Edit, ui::Rect::fromSize(111, 119, 1200, 16), false},
        {AI_PACKAGE_ORDER, ui::ControlKind::Edit, ui::Rect::fromSize(368, 147, 24, 16), false},
        {GUID_CHANGES, ui::ControlKind::CheckBox, ui::Rect::fromSize(748, 205, 12, 12), true},
        {UNBLOCK_BUTTON, ui::ControlKind::Button, ui::Rect::fromSize(323, 257, 70, 20), false},
        {MAX_FIT_FL, ui::ControlKind::Edit, ui::Rect::fromSize(566, 371, 24, 16), false},
        {FLUSH_STATIC_BUTTON, ui::ControlKind::Button, ui::Rect::fromSize(758, 369, 90, 20), false},
        {REREAD_BUTTON, ui::ControlKind::Button, ui::Rect::fromSize(758, 341, 90, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c.controlId);
        ui::Control* control = window->control(c.c.controlId);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->kind(), c.kind);
        EXPECT_EQ(control->rect(), c.rect);
        EXPECT_EQ(control->isEnabled(), c.enabled);
    }
    EXPECT_EQ(window->control(MAX_FIT.controlId), nullptr);  // edited through MAX_FIT_FL
}

TEST_F(ControlsTest, ChecksAndButtonsAnswerAsTheirTableSays) {
    // A plain box: the mark flips, the value follows and is saved; a second click restores both.
    LOG.value = true;
    // Setting the value alone does not move the mark in the box. Showing it first gives the click
    // a known start, here from on to off.
    LOG.showValue();
    click(LOG);
    EXPECT_FALSE(window->isChecked(LOG.controlId));
    EXPECT_EQ(valueInFile("LOG"), "false");
    click(LOG);
    EXPECT_EQ(valueInFile("LOG"), "true");

    struct Case {
        GuiBoolParameter& box;
        bool before;
        const char* message;
    };
    // The value before is chosen so that the first click brings the message and the second clears
    // it. COLLISION_USER_GND starts true because switching it off gives the warning; SUPPRESS_STUB
    // starts false because switching it on gives the notice.
    const Case cases[] = {
        {COLLISION_USER_GND, true, "Be aware, no collision avoidance with user aircraft on the ground"},
        {COLLISION_USER_AIR, true, "Be aware, no collision avoidance with user aircraft in the air"},
        {COLLISION_LIVE_PARKED_GND, true,
         "Be aware, no collision avoidance with live aircraft vs parked static on the ground"},
        {SUPPRESS_STUB, false, "Exclude FSLTL-liveries titles ending with _STUB from scan"},
        {LIG_PRIORITIZE, false, "Liveries in lower lfolders that are already available will be skipped"},
        {LIG_AUTOMATIC, true, "The liveries defined by your lfolder parameters will be scanned"},
        {INITIAL_LOAD_ONLY, false,
         "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes"},
        {ALWAYS_ON_TOP, false, "Dorvantine's window will remain visible"},
        {GUID_CHANGES, true, "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.box.value = c.before;
        c.box.showValue();
        click(c.box);
        EXPECT_EQ(message(), c.message);
        click(c.box);
        EXPECT_EQ(message(), "");
    }
    ALWAYS_ON_TOP.value = false;
    click(ALWAYS_ON_TOP);
    EXPECT_TRUE(window->stayOnTop());
    // The field was created disabled. LIG_AUTOMATIC went from true to false and back in the loop,
    // and its return to true leaves this field enabled.
    EXPECT_TRUE(AI_PACKAGE_ORDER.isEnabled());  // LIG_AUTOMATIC is on again

    // The buttons.
    BLOCK_CALLSIGN.value = "";
    click(UNBLOCK_BUTTON);
    EXPECT_EQ(message(), "Nothing to block or unblock...");
    click(REREAD_BUTTON);
    EXPECT_TRUE(rereadRequest.load());
    // The button locks itself and the destination field along with raising the request, so neither
    // can be used again while the request is pending.
    EXPECT_FALSE(REREAD_BUTTON.isEnabled());
    EXPECT_FALSE(DESTINATION.isEnabled());
    click(FLUSH_STATIC_BUTTON);
    EXPECT_TRUE(flushStaticRequest.load());
    EXPECT_FALSE(FLUSH_STATIC_BUTTON.isEnabled());
    EXPECT_EQ(message(), "All static parked aircraft will be removed ...");
    NAV_LIGHTS_WHILE_PARKED.enable(true);
    click(NAV_LIGHTS_WHILE_PARKED);
    EXPECT_TRUE(navLightsRequest.load());
}

TEST_F(ControlsTest, ScanAndSimulatorCommandsRestartAsTheyShould) {
    // Before the RealTraffic handshake a scan restarts at once; after it, only the hint.
    scanNowFlag.store(true);
    SCAN_LIVERIES.value = false;
    SCAN_LIVERIES.showValue();
    click(SCAN_LIVERIES);
    EXPECT_EQ(message(), "Your liveries will be scanned");
    // Reading with exchange also clears the request, so it does not linger into the second half of
    // the test.
    EXPECT_TRUE(liveryResetRequest.exchange(false));
    // RestartIpp matters here: a plain Restart leaves SCAN_LIVERIES and SCAN_AIRPORTS off
    // afterwards, and the scan just asked for would be lost. The 2 is the delay in seconds.
    EXPECT_EQ(takeExits(), (Exits{{ExitReason::RestartIpp, 2}}));
    scanNowFlag.store(false);
    SCAN_AIRPORTS.value = false;
    SCAN_AIRPORTS.showValue();
    click(SCAN_AIRPORTS);
    EXPECT_EQ(message(),
              "Your airports will be scanned at the next start of Dorvantine, recommended after you "
              "have add/removed airports");
    EXPECT_TRUE(takeExits().empty());

    // The simulator switch.
    MSFS_2020.value = true;
    // The box starts on, so the click turns it off, which selects MSFS 2024. Both scan values are
    // set to false below so that the marks found later can only come from the switch.
    MSFS_2020.showValue();
    SCAN_LIVERIES.value = false;
    SCAN_AIRPORTS.value = false;
    ALL_INSTALL_PATH.value = "/sim";
    MYPARVOLAN24_VERSION.setValue("1.0.0");
    click(MSFS_2020);
    EXPECT_EQ(message(), "Switching Simulator to MSFS 2024");
    EXPECT_TRUE(window->isChecked(SCAN_LIVERIES.controlId));
    EXPECT_TRUE(window->isChecked(SCAN_AIRPORTS.controlId));
    EXPECT_EQ(valueInFile("SCAN_AIRPORTS"), "true");
    EXPECT_EQ(fieldText(ALL_INSTALL_PATH), "");
    // An empty text means the key is in the file with no value; a key that is absent would read as
    // "<missing>". The switch therefore saves the cleared version.
    EXPECT_EQ(valueInFile("MYPARVOLAN24_VERSION"), "");
    EXPECT_TRUE(simSwitchResetRequest.load());
    EXPECT_EQ(takeExits(), (Exits{{ExitReason::RestartIpp, 3}}));
}

TEST_F(ControlsTest, ParkingChangesRespondAtTheNextFifteenSecondStep) {
    PARK_FAKE.value = false;
    PARK_FAKE.showValue();
    // With no park airport loaded the new value is still saved, but there is nothing to recompute:
    // no message and no refresh request.
    parkAirportLoaded.store(false);
    click(PARK_FAKE);
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(parkingRefreshRequest.load());
    EXPECT_EQ(valueInFile("PARK_FAKE"), "true");

    parkAirportLoaded.store(true);
    INITIAL_LOAD_ONLY.value = false;
    // The wait is 15 minus the counter modulo 15. For 31 the remainder is 1, giving 14; for 44 it
    // is 14, giving 1 and the singular "second"; for 45 it is 0, giving a full 15 and not 0.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {31, "Dorvantine will respond in 14 seconds ..."},
        {44, "Dorvantine will respond in 1 second ..."},
        {45, "Dorvantine will respond in 15 seconds ..."},
    };
    for (const auto& [second, text] : cases) {
        secondCounter.store(second);
        click(PARK_FAKE);
        EXPECT_EQ(message(), text);
    }
    EXPECT_TRUE(parkingRefreshRequest.load());
    EXPECT_TRUE(apfSettingsChanged.load());
}

TEST_F(ControlsTest, TheNineParkingControlsAreLockedWhileTheStaticParkingIsComputed) {
    for (const GuiControl* c : gf_parkingControls())
        c->enable(true);
    // A control outside the parking group, enabled as a counter-check: the lock must leave it
    // alone.
    LIGHT_AIRCRAFT.enable(true);
    gf_showMessage("before the lock", false);
    // Any value other than 19 would do. It shows that the 19 found after unlocking was set by the
    // unlock and was not there before.
    mainWindow.minutesToRenewal.store(4);
    gf_lockParkingControls();
    EXPECT_TRUE(staticParkingBusy.load());
    EXPECT_EQ(message(), "");
    for (const GuiControl* c : gf_parkingControls())
        EXPECT_FALSE(c->isEnabled()) << c->controlId;
    EXPECT_TRUE(LIGHT_AIRCRAFT.isEnabled()) << "only the parking controls";

    // A fresh message is needed because the lock has already cleared the line; otherwise the check
    // after unlocking would pass without the unlock doing anything.
    gf_showMessage("while computing", false);
    lf_unlockParkingControls();
    EXPECT_FALSE(staticParkingBusy.load());
    EXPECT_EQ(message(), "");
    EXPECT_EQ(mainWindow.minutesToRenewal.load(), 19);
    for (const GuiControl* c : gf_parkingControls())
        EXPECT_TRUE(c->isEnabled()) << c->controlId;
}

TEST_F(ControlsTest, AutoRangeOffRestoresTheRangeTypedBefore) {
    AUTO_RANGE.value = false;
    AUTO_RANGE.showValue();
    // This is the range to be remembered when the automatic range is switched on. The 10 set
    // further down overwrites the value in force, so only a remembered 25 can come back.
    LATERAL_RANGE.value = 25;
    click(AUTO_RANGE);
    EXPECT_TRUE(autoRangeRequest.exchange(false));
    EXPECT_FALSE(LATERAL_RANGE.isEnabled());
    EXPECT_TRUE(AUTO_RANGE_ABOVE_HEIGHT.isEnabled());
    gf_setLateralRange(10);  // what the automatic range chose
    click(AUTO_RANGE);
    EXPECT_EQ(LATERAL_RANGE.value.load(), 25);
    // The range in metres must follow the restored value as well: 25 * 1852 = 46300.
    EXPECT_EQ(lateralRangeMetres.load(), 25 * 1852);
    EXPECT_EQ(fieldText(LATERAL_RANGE), "25");
    EXPECT_TRUE(LATERAL_RANGE.isEnabled());
    EXPECT_FALSE(autoRange10.load());
}

TEST_F(ControlsTest, NumberFieldsTakeStoreOrRefuseWhatIsTyped) {
    struct Case {
        GuiNumParameter<int>& field;
        int before;
        std::u16string typed;
        int after;
        const char* message;
        const char* inFile;  // nullptr: not saved
    };
    // Row order matters, because the file keeps what earlier rows saved: LATERAL_RANGE with
    // nothing saved must precede the row that saves 40, and "abc" must precede " 12abc". The rows
    // show limiting (9 becomes 4, -5 becomes -1), an empty entry giving 40 or 0 depending on the
    // field, leading blanks and trailing letters being ignored, and 99999999999, too large for an
    // int, leaving the value alone. The comparison for "same value" uses what was typed, so -5 is
    // saved although -1 was already stored.
    const Case cases[] = {
        {MATCHING_DEPTH, 4, u"9", 4, "The new MATCHING_DEPTH is 4", "4"},
        {LATERAL_RANGE, 40, u"40", 40, "Same LATERAL_RANGE value 40, no changes made", nullptr},
        {LATERAL_RANGE, 12, u"", 40, "The new LATERAL_RANGE is 40", "40"},
        {parking_percentage, 30, u"", 0, "The new parking_percentage is 0", nullptr},
        {parking_percentage, 30, u"55", 55, "The new parking_percentage is 55", nullptr},
        {AIRPORT_RANGE, 20, u"abc", 20, "invalid input: abc", nullptr},
        {AIRPORT_RANGE, 20, u" 12abc", 12, "The new AIRPORT_RANGE is 12", "12"},
        {AIRPORT_HEIGHT, 18000, u"99999999999", 18000, "", nullptr},
        {MAX_LIVE, -1, u"-5", -1, "The new MAX_LIVE is -1", "-1"},  // other than stored: saved
        {MAX_LIVE, -1, u"7", 7, "The new MAX_LIVE is 7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.name + " " + gf_wideToUtf8(c.typed));
        c.field.value = c.before;
        enter(c.field, c.typed);
        EXPECT_EQ(c.field.value.load(), c.after);
        EXPECT_EQ(message(), c.message);
        // Holds for refused input too: the field returns to the stored number and does not keep
        // "abc".
        EXPECT_EQ(fieldText(c.field), std::to_string(c.after));  // the field shows the stored value
        EXPECT_EQ(valueInFile(c.field.name), c.inFile ? c.inFile : "<missing>");
        // Each row starts with an empty line. The out-of-range row expects no message and would
        // otherwise see the one before it.
        gf_clearMessage();
    }
    // The overflow is reported only in the log, since its row expects an empty message line.
    EXPECT_NE(logText().find("lf_processTbInt: out of range, h=99999999999"), std::string::npos);
    EXPECT_FALSE(clearNoLiveryRequest.load());
    // MATCHING_DEPTH rising asks for another try of the aircraft without a livery.
    MATCHING_DEPTH.value = 2;
    // A real rise, from 2 to 3. The first row typed 9 but went from 4 to 4, which is why the
    // request was still unset above.
    enter(MATCHING_DEPTH, u"3");
    EXPECT_TRUE(clearNoLiveryRequest.load());
    // MAX_LIVE without a park airport is the MAX_LIVE in force, and the main loop applies it.
    EXPECT_EQ(userMaxLive.load(), 7);
    EXPECT_TRUE(applyMaxLiveRequest.load());
}

TEST_F(ControlsTest, TheTimeWindowFieldKeepsHalfHours) {
    parkAirportLoaded.store(true);
    struct Case {
        std::u16string typed;
        float after;
        int maxFit;
        const char* shown;
    };
    // Hours are rounded to the nearest half and kept within 0.5 to 24; an empty entry gives 24.
    // MAX_FIT follows as twice the hours minus one: 3.3 becomes 3.5 and gives 6, 0.1 becomes 0.5
    // and gives 0, 30 becomes 24 and gives 47.
    const Case cases[] = {
        {u"3.3", 3.5f, 6, "3.5"}, {u"3.2", 3.0f, 5, "3"},    {u"0.1", 0.5f, 0, "0.5"},  {u"30", 24.0f, 47, "24"},
        {u"", 24.0f, 47, "24"},   {u"inf", 24.0f, 47, "24"}, {u"nan", 24.0f, 47, "24"}, {u"x", 24.0f, 47, "24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gf_wideToUtf8(c.typed));
        MAX_FIT_FL.value = 12.0f;
        MAX_FIT.value = 23;
        enter(MAX_FIT_FL, c.typed);
        // For these inputs the numbers in the table are not used. The expected result is the state
        // set before the entry, 12 hours with MAX_FIT 23, which fits the same formula.
        const bool refused = c.typed == u"inf" || c.typed == u"nan" || c.typed == u"x";
        EXPECT_EQ(MAX_FIT_FL.value.load(), refused ? 12.0f : c.after);
        EXPECT_EQ(MAX_FIT.value.load(), refused ? 23 : c.maxFit);
        EXPECT_EQ(fieldText(MAX_FIT_FL), refused ? "12" : c.shown);
    }
    // Without a park airport Enter only clears the message line.
    parkAirportLoaded.store(false);
    MAX_FIT_FL.value = 12.0f;
    enter(MAX_FIT_FL, u"5");
    EXPECT_EQ(MAX_FIT_FL.value.load(), 12.0f);
}

TEST_F(ControlsTest, TextFieldsTestWhatIsTypedBeforeTheyStoreIt) {
    airportTable = {Airport{"EDDF", "FRA", 50.03, 8.57, 364}};
    // Saving first puts both keys into the file. The rows that refuse the input expect an empty
    // value there, and without this they would read "<missing>".
    DESTINATION.save();
    BLOCK_CALLSIGN.save();
    struct Case {
        GuiStringParameter& field;
        std::u16string typed;
        const char* value;
        const char* message;
    };
    // The rows build on each other: the repeated EZY12A needs the row before it, and the empty
    // entry names the callsign it removes. Accepted text is stored in upper case. "edd" fails the
    // form test and is quoted as typed, while "zzzz" passes it, is raised to upper case and then
    // fails the lookup in the table of one airport.
    const Case cases[] = {
        {BLOCK_CALLSIGN, u"abc", "", "callsign \"abc\" is not valid"},
        {BLOCK_CALLSIGN, u"ezy12a", "EZY12A", "live aircraft with callsign \"EZY12A\" will be blocked"},
        {BLOCK_CALLSIGN, u"EZY12A", "EZY12A", "callsign \"EZY12A\" was already set ..."},
        {BLOCK_CALLSIGN, u"", "", "no more blocking of live aircraft \"EZY12A\""},
        {DESTINATION, u"edd", "", "destination \"edd\" is not valid"},
        {DESTINATION, u"zzzz", "", "destination \"ZZZZ\" is unknown ..."},
        {DESTINATION, u"eddf", "EDDF", "New destination: EDDF"},
        {DESTINATION, u"EDDF", "EDDF", "destination \"EDDF\" was already set ..."},
        {DESTINATION, u"", "", "destination set to empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gf_wideToUtf8(c.typed));
        enter(c.field, c.typed);
        EXPECT_EQ(c.field.getValue(), c.value);
        EXPECT_EQ(valueInFile(c.field.name), c.value);
        EXPECT_EQ(message(), c.message);
    }
    // The destination went to the main loop.
    const auto d = gf_takePendingDestination();
    // Stops the test if nothing is pending, as the next line reads through the result. EDDF is
    // still handed over although the last row emptied the field.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->icao, "EDDF");
    EXPECT_TRUE(blockCallsignRequest.load());

    // The callsign to look up is not saved.
    enter(CALLSIGN_2_OBJECTID, u"dlh4ab");
    EXPECT_EQ(CALLSIGN_2_OBJECTID.getValue(), "DLH4AB");
    EXPECT_EQ(valueInFile("CALLSIGN_2_OBJECTID"), "<missing>");
    EXPECT_TRUE(findCallsignRequest.load());
}

TEST_F(ControlsTest, AnInstallPathIsTheFolderThatHoldsCommunity) {
    fs::create_directories("sim/Community");
    fs::create_directories("nosim");
    fs::create_directories("Community");
    const std::string here = fs::current_path().string();
    // With this box on, the path typed into ALL_INSTALL_PATH ends up in MSFS_INSTALL_PATH, the
    // parameter checked below.
    MSFS_2020.value = true;
    struct Case {
        std::string typed;
        const char* stored;  // nullptr: nothing stored
        std::string message;
    };
    // The stored part is appended to the current folder, so "" means the current folder itself and
    // nullptr means the old value stays. Typing the Community folder, with or without a final
    // slash, stores its parent, and the relative "Community" is stored as a full path.
    const Case cases[] = {
        {here + "/sim", "/sim", "Community path found, Dorvantine will restart ..."},
        {here + "/sim/Community", "/sim", "Community path found, Dorvantine will restart ..."},
        {here + "/sim/Community/", "/sim", "Community path found, Dorvantine will restart ..."},
        {"Community", "", "Community path found, Dorvantine will restart ..."},
        {here + "/nosim", nullptr, "This path exists but is not a path to Community ..."},
        {here + "/none", nullptr, "This install path does not exist: " + here + "/none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A known old value makes a refused path visible: it must still read "old" afterwards.
        MSFS_INSTALL_PATH.setValue("old");
        enter(ALL_INSTALL_PATH, gf_utf8ToWide(c.typed));
        EXPECT_EQ(MSFS_INSTALL_PATH.getValue(), c.stored ? here + c.stored : "old");
        EXPECT_EQ(message(), c.message);
        // An accepted path asks for exactly one exit, a refused one for none. Collecting them in
        // every row also resets exitingFlag, so the next accepted path can request its own
        // restart.
        EXPECT_EQ(takeExits().size(), c.stored ? 1u : 0u);
    }
}

}  // namespace
