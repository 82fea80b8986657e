/*
 * Brings the program from its settings to a running traffic run, one start-up at a time.
 * gf_startStartUpThread queues a run behind the previous one, and lf_startUpDVTN then calls
 * lf_startUpInit, carries out pending resets, loads liveries and airports and enters
 * lf_runTraffic. The order matters: the settings choose the install path, and the airport table
 * must be read before a destination can be looked up. Between the long steps the code checks for
 * an exit and returns early; failures travel as exceptions to the one handler in lf_startUpDVTN.
 */
#include "shell/startup_thread.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "airportdata/addon_scan.h"
#include "airportdata/airport_table.h"
#include "airportdata/apf_folders.h"
#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/errors.h"
#include "base/exit_restart.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/parameters_xml.h"
#include "base/run_clock.h"
#include "base/thread_registry.h"
#include "base/util/file_helpers.h"
#include "base/util/version.h"
#include "feed/feed_state.h"
#include "models/livery_failures.h"
#include "models/livery_index.h"
#include "models/livery_scan.h"
#include "models/model_database.h"
#include "platform/os/user_folders.h"
#include "shell/edit_commands.h"
#include "shell/install_detection.h"
#include "shell/loop_clock.h"
#include "shell/main_window.h"
#include "shell/run_requests.h"
#include "shell/traffic_run.h"
#include "shell/updates.h"
#include "simlink/flight_plan.h"
#include "traffic/park_airport_list.h"
#include "traffic/traffic_reset.h"

namespace fs = std::filesystem;

namespace zeb {

std::atomic<bool> isRestart{false};
std::atomic<bool> dbaseLoaded{false};

namespace {

// Held while a new start-up thread waits for the previous one and registers itself, so that two
// start-up messages at once still give one run after the other.
std::mutex startUpMutex;

fs::path lf_learnedFolder() {
    return learnedStockFolder().parent_path();
}

// The working folders, parents first; input itself is expected to exist.
void lf_createWorkingFolders() {
    const fs::path folders[] = {outputFolder(),          outputInfoFolder(),        outputErrorsFolder(),
                                airportsFolder(),        lf_learnedFolder(),        learnedStockFolder(),
                                learnedParvolanFolder(), learnedThirdpartyFolder(), myParvolanFolder(),
                                myThirdpartyFolder(),    myRegcodesFolder()};
    for (const fs::path& folder : folders) {
        // An error in this check counts as "not a directory", so create_directory below is tried
        // and reports the real failure. It makes one level only, which is why a missing parent
        // would raise too.
        std::error_code ec;
        if (fs::is_directory(folder, ec))
            continue;
        fs::create_directory(folder);  // raises "create_directory" with the folder
    }
}

// The trailing Community of the chosen simulator's install path (after '\' or '/') goes.
void lf_cleanInstallPath(StringParameter& path) {
    const std::string value = path.getValue();
    constexpr std::string_view community = "Community";
    // "Community" has 9 characters, so a longer value has at least one character in front of it
    // and the separator index below cannot go under 0. "D:\MSFS\Community" has 17: the separator
    // is at index 17 - 9 - 1 = 7, and the first 7 characters, "D:\MSFS", are kept. "MyCommunity"
    // stays whole, as 'y' is no separator.
    if (value.size() <= 9 || !value.ends_with(community))
        return;
    const char separator = value[value.size() - community.size() - 1];
    if (separator != '\\' && separator != '/')
        return;
    path.setValue(value.substr(0, value.size() - community.size() - 1));
}

// Follows the MSFS_2020 setting, so it gives the right parameter only after gf_readParameters has
// run.
StringParameter& lf_installPathSetting() {
    return MSFS_2020.value ? MSFS_INSTALL_PATH : MSFS_2024_INSTALL_PATH;
}

// Enables the controls that can be used before the model database and the install path are ready.
// LATERAL_RANGE and AUTO_RANGE_ABOVE_HEIGHT are opposites: AUTO_RANGE decides which of the two can
// be edited.
void lf_enableFirstGroup() {
    for (const GuiControl* c : std::initializer_list<const GuiControl*>{&CUSTOM_MAX_PARK, &AUTO_RANGE,
                                                                        &COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND,
                                                                        &GUID_CHANGES, &BLOCK_CALLSIGN, &MAX_LIVE})
        c->enable(true);
    LEARN_SOFT.enable(false);
    CALLSIGN_2_OBJECTID.enable(false);
    LATERAL_RANGE.enable(!AUTO_RANGE.value);
    AUTO_RANGE_ABOVE_HEIGHT.enable(AUTO_RANGE.value);
    UNBLOCK_BUTTON.enable(!BLOCK_CALLSIGN.value.empty());
    AI_PACKAGE_ORDER.enable(LIG_AUTOMATIC.value);
}

// Runs only once an install path is known, because lf_findInstallPath raises without one and
// lf_startUpInit then never gets here.
void lf_enableSecondGroup() {
    for (const GuiControl* c : std::initializer_list<const GuiControl*>{
             &LIG_PRIORITIZE, &SCAN_LIVERIES, &LIG_AUTOMATIC, &MSFS_2020, &SCAN_AIRPORTS, &LIGHT_AIRCRAFT, &HELICOPTERS,
             &HIGH_PERF_AIRCRAFT, &AIRPORT_RANGE, &AIRPORT_HEIGHT, &INITIAL_LOAD_ONLY, &PARK_SOFT, &STRAIGHT_PBS_ONLY,
             &PARK_FAKE, &WEEK, &NAV_LIGHTS_WHILE_PARKED, &MATCHING_DEPTH, &COLLISION_USER_GND})
        c->enable(true);
    for (const GuiControl* c :
         std::initializer_list<const GuiControl*>{&parking_percentage, &MAX_FIT_FL, &DESTINATION, &FLUSH_STATIC_BUTTON})
        c->enable(false);
    CALLSIGN_OBJECTIDS.enable(MSFS_2020.value);
}

// A saved path wins; detection runs only when it is empty, and its result goes into both the
// simulator's own setting and the shared edit field. The field is enabled before detection, so
// that after error 150 the user can type the path there.
void lf_findInstallPath() {
    StringParameter& target = lf_installPathSetting();
    ALL_INSTALL_PATH.value = target.getValue();
    ALL_INSTALL_PATH.enable(true);
    gf_refreshStringEdit(ALL_INSTALL_PATH);
    if (!ALL_INSTALL_PATH.value.empty())
        return;
    const fs::path detected = gf_detectPackagesRoot();
    if (detected.empty())
        throw UserErrorException(
            150, "No install path detected, type full path to your Community folder above, and press Enter");
    target.setValue(detected.string());
    ALL_INSTALL_PATH.value = detected.string();
    gf_refreshStringEdit(ALL_INSTALL_PATH);
}

void lf_detectRealTraffic() {
    std::error_code ec;
    // An error while looking for the file counts as not detected and does not stop the start-up.
    const bool onThisPc = fs::exists(os::roamingDataFolder() / insideSystemsFolderName / "RealTraffic.jar", ec) && !ec;
    rtOnThisPc.store(onThisPc);
    gf_showMessage(fmt::format("RealTraffic {}detected at this PC", onThisPc ? "" : "not "), true);
}

void lf_requireDocsFolder() {
    std::error_code ec;
    const fs::file_status st = fs::status(docsFolder(), ec);
    // A missing folder goes on to the user error below, which tells where to run the program;
    // another failure, such as denied access, is raised as what it is.
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("status", docsFolder(), ec);
    if (!fs::is_directory(st))
        throw UserErrorException(41, fmt::format("{} must be run from the {} folder!", programName, programName));
}

void lf_carryOutResets() {
    // The exchange reads and clears the request in one step, so it is carried out once and a
    // request set later waits for the next start. With the scanned file gone, lf_startUpDVTN turns
    // SCAN_LIVERIES on, so a simulator switch leads to a new scan.
    if (simSwitchResetRequest.exchange(false)) {
        gf_removeFileIfExists(liveriesScannedFile());
        gf_resetAddonScanState();
    }
    if (liveryResetRequest.exchange(false)) {
        gf_clearLiveryTables();
        liveriesProcessedFlag = false;
    }
}

void lf_countPackageFiles() {
    mainWindow.parvolanCount.store(static_cast<std::uint64_t>(gf_countFiles(myParvolanFolder())));
    mainWindow.thirdpCount.store(static_cast<std::uint64_t>(gf_countFiles(myThirdpartyFolder())));
    gf_invalidateRegion(WindowRegion::StatusBand);
}

// The temporaries of saves that a kill cut short, in the folders the program saves into (the
// settings folder's are swept when parameters.xml is read). Once per process: at the first start
// nothing else saves yet, and saves of this process remove their own temporaries.
void lf_removeStaleTemporaries() {
    static bool swept = false;
    // The exchange returns the old value: false on the first call, which goes on to sweep, and
    // true on later ones, which return.
    if (std::exchange(swept, true))
        return;
    int removed = 0;
    for (const fs::path& folder : {outputFolder(), airportsFolder(), tbloFolder()})
        removed += gf_removeStaleTempFilesIn(folder);
    if (removed > 0)
        gf_log(fmt::format("{} temporary file{} of saves cut short removed", removed, removed == 1 ? "" : "s"));
}

void lf_applyDestination() {
    const std::string destination = DESTINATION.getValue();
    if (destination.empty())
        return;
    // Needs the table read by gf_readAirports; a destination not found there is left unapplied
    // without a message.
    if (const auto airport = gf_findAirport(destination))
        lf_setDestination(destination, *airport, true);
}

}  // namespace

// The order is fixed by what each step reads: the settings come first, the folders before the
// files in them, and the install path before the second group of controls. An exit request makes
// it return normally, so the caller must check for an exit itself.
void lf_startUpInit() {
    gf_readParameters();
    gf_invalidateRegion(WindowRegion::StatusBand);
    lf_cleanInstallPath(lf_installPathSetting());
    gf_recoverAddonScanFolders();  // before the scan's folders are made or read
    lf_createWorkingFolders();
    lf_removeStaleTemporaries();
    userMaxLive.store(MAX_LIVE.value);
    if (!isRestart.load()) {
        gf_checkProgramVersion();
        gf_log(fmt::format("Program version {} checked against the download server", programVersionText));
    }
    if (gf_exitRequested())
        return;
    if (!MSFS_2020.value && !isRestart.load())
        gf_updateMyParvolan();
    if (gf_exitRequested())
        return;
    parking_percentage.value = 30;
    gf_refreshIntEdit(parking_percentage);
    lf_enableFirstGroup();
    PROGRAM_INSTALL_PATH.setValue(fs::current_path().string());
    currentDaySlot.store(gf_daySlotNow());
    // The flag is set only after the read has succeeded; if gf_readDbase raises, the next start
    // reads the database again.
    if (!dbaseLoaded.load()) {
        gf_readDbase();
        dbaseLoaded.store(true);
        gf_log(fmt::format("Model database read: {} aircraft types, {} airlines", validModels.size(),
                           icaoAirlines.size()));
    }
    if (gf_exitRequested())
        return;
    lf_findInstallPath();
    gf_invalidateRegion(WindowRegion::SettingsArea);
    lf_detectRealTraffic();
    lf_enableSecondGroup();
    gf_clearEdit(parking_percentage.controlId);
    gf_clearEdit(MAX_FIT_FL.controlId);
    // Half of MAX_FIT plus a half: a MAX_FIT of 3 gives 2.0, and 0 gives 0.5.
    MAX_FIT_FL.value = static_cast<float>(MAX_FIT.value) * 0.5f + 0.5f;
    // Keeps the user's own range before lf_startUpDVTN may call gf_autoRange.
    manualLateralRange.store(LATERAL_RANGE.value);
    gf_readAirports();
}

void lf_startUpDVTN() {
    try {
        lf_requireDocsFolder();
        lf_startUpInit();
        // The downloads of the initialisation end early in an exit; nothing more runs then.
        if (gf_exitRequested())
            return;
        // hardware_concurrency may return 0 when the number is unknown; at least one worker must
        // be allowed.
        workerLimit.store(std::max(1u, std::thread::hardware_concurrency()));
        runningWorkers.store(0);
        lf_carryOutResets();
        // Without the file there is no earlier scan to rely on, so scanning is switched on, saved
        // and shown as if the user had ticked it.
        if (!fs::exists(liveriesScannedFile()) && !SCAN_LIVERIES.value) {
            gf_showMessage(fmt::format("File {} is gone, rescan liveries", liveriesScannedFile().string()), true);
            SCAN_LIVERIES.value = true;
            SCAN_LIVERIES.save();
            SCAN_LIVERIES.showValue();
            gf_invalidateRegion(WindowRegion::SettingsArea);
        }
        gf_scanLiveries();
        if (gf_exitRequested())
            return;
        if (SCAN_AIRPORTS.value) {
            // The counts show 0 during the scan; lf_countPackageFiles sets them from the files on
            // disk afterwards.
            mainWindow.parvolanCount.store(0);
            mainWindow.thirdpCount.store(0);
            gf_invalidateRegion(WindowRegion::StatusBand);
            gf_scanAddonAirports();
        }
        lf_countPackageFiles();
        if (gf_exitRequested()) {
            gf_requestExit(ExitReason::UserClosedSim, 1);
            return;
        }
        gf_createFlightPlanFolder();
        lf_readMyParkAirports();
        REREAD_BUTTON.enable(true);
        lf_applyDestination();
        if (ui::Window* window = mainWindow.hwnd.load())
            window->setStayOnTop(ALWAYS_ON_TOP.value);
        if (AUTO_RANGE.value) {
            gf_autoRange();
            LATERAL_RANGE.enable(false);
        }
        // Blocks for the whole traffic run. It handles standard exceptions itself, so those
        // reaching the handler below come from the steps above.
        lf_runTraffic();
    } catch (...) {
        if (gf_exitRequested()) {
            // An exit cut a step short (an aborted download): no error to show.
            try {
                // Rethrown only to get at the message for the log; an exception of another type is
                // dropped here, as the program is ending anyway.
                throw;
            } catch (const std::exception& e) {
                gf_log(fmt::format("{}: {} (exit under way)", "lf_startUpDVTN", e.what()));
            } catch (...) {
            }
            return;
        }
        gf_reportException("lf_startUpDVTN");
    }
}

// The wait happens on the detached thread, so the window's thread can go on at once. The limit of
// 24 x 365 hours, a year, stands for waiting without end.
void gf_startStartUpThread() {
    gf_startDetachedThread("StartUpWait", [] {
        std::unique_lock lock(startUpMutex);
        gf_waitForThreadEnd(startUpThreadName, std::chrono::hours(24 * 365));
        // The mark must be set before the mutex is released: the next waiting thread then gets the
        // mutex, finds the name in use and waits for this run to end. Unlocking first would let
        // two runs start together.
        const ThreadMark mark(startUpThreadName);
        lock.unlock();
        lf_startUpDVTN();
    });
}

bool gf_waitForStartUpThread(std::chrono::milliseconds timeout) {
    return gf_waitForThreadEnd(startUpThreadName, timeout);
}

}  // namespace zeb
