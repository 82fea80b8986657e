/*
 * Drives the life of the current park airport in steps on the main loop. One step picks an airport
 * and requests its load, the next reads its stands and starts the static parking, and later steps
 * watch whether it is still in sight or must give way to the first list entry. An empty
 * parkAirport.code means there is none, which sends the step back to choosing. Leaving saves
 * learned data first and then clears the shared state, so a replacement is chosen in a later step
 * and not in the same one.
 */
#include "traffic/park_airport_updates.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "airportdata/airport_table.h"
#include "airportdata/apf_locations.h"
#include "airportdata/apf_reader.h"
#include "airportdata/park_file_state.h"
#include "airportdata/stand_list.h"
#include "base/config_params.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/clocks.h"
#include "base/window_status.h"
#include "feed/traffic_reader.h"
#include "simlink/user_aircraft.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/learned_save.h"
#include "traffic/live_ac_update.h"
#include "traffic/park_airport_choice.h"
#include "traffic/park_airport_list.h"
#include "traffic/parked_time_stats.h"
#include "traffic/parking_controls.h"
#include "traffic/spawning.h"
#include "traffic/stand_claims.h"
#include "traffic/stand_search.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"
#include "traffic/traffic_reset.h"
#include "traffic/window_services.h"

namespace zeb {

bool parkAirportLoadRequested = false;
int learnedUpdates = 0;
bool softLearningAllowed = true;
// Also serves as the mark for "sort again": lf_inZeroBox ends the step for a position of 0, 0, so
// one that gets as far as the sorting differs from this value.
GeoPos lastUserPos{0, 0};
std::set<std::string> recentLiveCallsigns;
QualityFactors parkQualityFactors;

void gf_countLearnedUpdate() {
    ++learnedUpdates;
    if (mainWindow.parkUpdates.load(std::memory_order_relaxed) != learnedUpdates) {
        mainWindow.parkUpdates.store(learnedUpdates, std::memory_order_relaxed);
        gf_invalidateRegion(WindowRegion::ParkBand);
    }
}

namespace {

// Airports found without a park file, and when: the availability probe may ask the download
// server, so a negative answer is kept for five minutes instead of asking every 16 s.
std::map<std::string, std::chrono::steady_clock::time_point> noApfSince;

bool lf_apfAvailable(const std::string& icao) {
    const auto now = std::chrono::steady_clock::now();
    if (const auto it = noApfSince.find(icao); it != noApfSince.end()) {
        // Counted from the failed probe: at 16 s a step, the 18th step after it (288 s) still
        // answers false without asking, and the 19th (304 s) forgets the entry and probes again.
        // Another failure starts a new five minutes. A positive answer is not remembered.
        if (now - it->second < std::chrono::minutes(5))
            return false;
        noApfSince.erase(it);
    }
    if (gf_isApfAvailable(icao))
        return true;
    noApfSince[icao] = now;
    return false;
}

// Covers a small box north and east of 0, 0, edges included: 0.0005, 0.04 is inside, while a
// slightly negative latitude or longitude is outside. The periodic step neither sorts nor chooses
// for such a position.
bool lf_inZeroBox(const GeoPos& p) {
    return p.lat >= 0 && p.lat <= 0.0009 && p.lon >= 0 && p.lon <= 0.05;
}

bool lf_lowEnough() {
    return userAc.altAboveGround <= AIRPORT_HEIGHT.value;
}

void lf_clearStands() {
    std::lock_guard lock(standListMutex);
    standList.clear();
}

void lf_sortByDistance(const GeoPos& pos) {
    std::lock_guard lock(parkAirportsMutex);
    if (parkAirports.empty())
        return;
    // An exact comparison: any movement sorts the list again, while a parked aircraft costs one
    // distance calculation per step.
    if (pos.lat != lastUserPos.lat || pos.lon != lastUserPos.lon) {
        lastUserPos = pos;
        // With a destination set the order is left alone, otherwise a nearer airport would push
        // the destination from the front. The distances in the list are then not refreshed either.
        if (!DESTINATION.value.empty())
            return;
        for (ParkAirport& p : parkAirports)
            p.distNm = gf_distanceNm(p.pos, pos);
        // std::list::sort is stable, so entries at equal distance keep their previous order.
        parkAirports.sort([](const ParkAirport& a, const ParkAirport& b) { return a.distNm < b.distNm; });
    } else {
        // The front entry may have been put there since the last sort with a distance of 0, so its
        // value is worked out even when the user has not moved.
        parkAirports.front().distNm = gf_distanceNm(parkAirports.front().pos, pos);
    }
}

// Puts the park airport first with the user's stand, or updates the stand of the first entry.
void lf_takeUserStand(const std::string& stand) {
    std::lock_guard lock(parkAirportsMutex);
    const auto it = std::find_if(parkAirports.begin(), parkAirports.end(),
                                 [](const ParkAirport& p) { return p.icao == parkAirport.code; });
    // In an empty list begin() equals end(), so the second test keeps it-> from being used there.
    // In this function an empty stand never erases a stored one.
    if (it == parkAirports.begin() && it != parkAirports.end()) {
        if (!stand.empty() && stand != it->reservedStand) {
            it->reservedStand = stand;
            gf_updateMyParkAirports();
        }
        return;
    }
    if (it != parkAirports.end()) {
        // Already listed further down: move it to the front instead of listing it twice.
        parkAirports.splice(parkAirports.begin(), parkAirports, it);
        if (!stand.empty() && stand != parkAirports.front().reservedStand)
            parkAirports.front().reservedStand = stand;
    } else {
        parkAirports.push_front({parkAirport.code, stand, parkAirport.pos(), 0});
    }
    // Only the first entry is written to the file, so the airport must have reached the front by
    // now.
    gf_updateMyParkAirports();
}

// Needs the stands of the park airport to be loaded. A reserved stand counts only when standList
// has its id: with "EHAM,D7" in the list but no D7 among the stands, activeReservedStand stays
// empty and the window shows none. The name is copied under the first mutex so that the two are
// not held together.
void lf_showReservedStand() {
    std::string reserved;
    {
        std::lock_guard lock(parkAirportsMutex);
        if (!parkAirports.empty() && parkAirports.front().icao == parkAirport.code)
            reserved = parkAirports.front().reservedStand;
    }
    activeReservedStand.clear();
    mainWindow.reservedStandFound.store(false);
    if (!reserved.empty()) {
        std::lock_guard lock(standListMutex);
        if (std::any_of(standList.begin(), standList.end(), [&](const Stand& s) { return s.id == reserved; })) {
            activeReservedStand = reserved;
            mainWindow.reservedStandFound.store(true);
        }
    }
    gf_setWindowText(&MainWindow::reservedStandText, activeReservedStand, WindowRegion::ParkBand);
}

}  // namespace

void lf_startStaticParking(bool showMessage) {
    gf_lockParkingControls();
    {
        std::lock_guard lock(trafficQueueMutex);
        // Emptied before collecting is switched on, under the same lock, so callsigns gathered for
        // an earlier airport do not mix with the new ones. Collecting goes on until
        // lf_takeOverLiveCallsigns.
        trafficReader.liveCallsigns.clear();
        trafficReader.collectCallsigns.store(true);
    }
    if (showMessage)
        gf_showMessage("Calculating static parked aircraft ...", false);
}

void lf_takeOverLiveCallsigns() {
    std::lock_guard lock(trafficQueueMutex);
    recentLiveCallsigns.clear();
    trafficReader.collectCallsigns.store(false);
    recentLiveCallsigns = std::move(trafficReader.liveCallsigns);
    // A moved-from container may hold anything, so it is emptied explicitly.
    trafficReader.liveCallsigns.clear();
}

// The old stands go first, so that a failed load cannot leave those of another airport behind. On
// success the user's stand is looked up among the new stands and stored before the reserved stand
// is shown, so the window gets the stand the user is at now. An error text tells the caller to
// leave the airport again.
std::string lf_readParkedFile() {
    lf_clearStands();
    const std::string path = gf_findApfPath(parkAirport.code);
    if (path.empty())
        return fmt::format("{} {} not found", "lf_readParkedFile", parkAirport.code);
    // The word is searched in the whole path, so a folder name containing it rejects the file too.
    if (path.find("unknown") != std::string::npos)
        return fmt::format("{} {} has publisher:{}, {}", "lf_readParkedFile", parkAirport.code, "unknown", path);
    apfHeader = {};
    const std::string err = gf_readApf(path, apfHeader, parkQualityFactors);
    if (err.empty()) {
        trafficReader.setParkAirportElevation(parkAirport.alt);
        std::size_t standCount = 0;
        {
            std::lock_guard lock(standListMutex);
            standCount = standList.size();
        }
        // Either condition is enough: quality 44 with 300 stands allows soft learning, and so does
        // quality 45 with 19 stands, but 45 with 20 does not.
        softLearningAllowed = parkQualityFactors.real < 45 || standCount < 20;
        LEARN_SOFT.enable(softLearningAllowed);
        if (!softLearningAllowed && LEARN_SOFT.value) {
            LEARN_SOFT.value = false;
            LEARN_SOFT.showValue();
            // Marks the switched-off setting as a change, so leaving the airport saves it even
            // when nothing was learned.
            apfSettingsChanged.store(true);
        }
        // Even with no stand found the call matters: it moves the park airport to the front of the
        // list, where the reserved stand is looked for.
        if (userOnGroundValid.load())
            lf_takeUserStand(gf_findStandNear({userAc.latitude, userAc.longitude}));
        {
            std::lock_guard lock(standListMutex);
            standList.shrink_to_fit();
        }
        lf_showReservedStand();
    }
    gf_setWindowText(&MainWindow::parkAirportName, apfHeader.airportName, WindowRegion::ParkBand);
    mainWindow.parkFileRead.store(err.empty());
    learnedUpdates = 0;
    gf_invalidateRegion(WindowRegion::ParkBand);
    return err;
}

// Saving must come first, because the airport code and the stands are cleared further down. After
// a failed load parkAirportLoaded is false and nothing is saved. The function does not touch
// aircraft; gf_dropParkAirport deals with those before calling it.
void lf_leaveParkAirport() {
    if (parkAirportLoaded.load() && (apfSettingsChanged.load() || learnedUpdates != 0)) {
        lf_saveLearnedAirportFile();
        learnedUpdates = 0;
    }
    apfHandmade = false;
    parkAirportLoaded.store(false);
    rtTrafficWeek = 0;
    FLUSH_STATIC_BUTTON.enable(false);
    {
        std::lock_guard lock(parkAirportsMutex);
        // An empty code makes the periodic step choose a park airport again.
        parkAirport = {};
    }
    trafficReader.clearParkAirport();
    trafficReader.setParkAirportElevation(std::nullopt);
    mainWindow.parkUpdates.store(0);
    lf_clearStands();
    activeReservedStand.clear();
    mainWindow.parkFileRead.store(false);
    {
        std::lock_guard lock(mainWindow.messageMutex);
        mainWindow.parkAirportName.clear();
        mainWindow.parkPublisher.clear();
        mainWindow.parkIcaoText.clear();
        mainWindow.reservedStandText.clear();
    }
    mainWindow.handmadeParkFile.store(false);
    gf_invalidateRegion(WindowRegion::ParkBand);
}

// Removes the aircraft first and leaves the airport afterwards, while its data is still there.
// Live aircraft in the motion states listed below lose their stand and are removed from the
// simulator; those in other states fly on untouched.
void gf_dropParkAirport() {
    gf_removeAllStatics();
    staticPlan.clear();
    std::vector<std::string> cancel;
    for (LiveAc& ac : liveAcs) {
        switch (ac.motionState) {
            case MotionState::Pushback:
            case MotionState::PushedBack:
            case MotionState::Taxi:
            case MotionState::TakeoffRoll:
            case MotionState::Parked:
                break;
            default:
                continue;
        }
        ac.standPos = {};
        ac.standHeading = 0;
        ac.standId = 0;
        ac.standCargo = false;
        if (ac.simState == SimState::InSim)
            ac.removeFromSim();
        else if (ac.simState == SimState::CreateQueued)
            cancel.push_back(ac.callsign);
    }
    for (const std::string& callsign : cancel)
        if (!gf_cancelQueuedLiveAc(callsign))
            for (LiveAc& ac : liveAcs)
                if (ac.callsign == callsign)
                    ac.removeWhenCreated = true;
    lf_leaveParkAirport();
    // MAX_LIVE may differ from the user's own setting while an airport is in use; the user's value
    // is put back and applied only now.
    if (userMaxLive.load() != MAX_LIVE.value) {
        MAX_LIVE.value = userMaxLive.load();
        gf_applyMaxLive();
    }
}

void lf_chooseParkAirport(const GeoPos& pos, bool showMessages) {
    (void)showMessages;
    // On the ground the closest airport decides alone: the list and the destination are not
    // consulted, and without a park file there is no falling back on them.
    if (userOnGround.load()) {
        const std::optional<Airport> a = gf_closestAirport(pos);
        if (!a) {
            gf_showMessage("User aircraft on the ground, no airport in sight", true);
            return;
        }
        if (!lf_apfAvailable(a->code)) {
            gf_showMessage(fmt::format("User aircraft on the ground at {}", a->code) + ", no airport file found", true);
            return;
        }
        gf_log(fmt::format("User aircraft on the ground at {}", a->code));
        lf_setParkAirport(a->code);
        // The file is read at the next step; until then the traffic reader can collect live
        // callsigns, which lf_startStaticParking switches on.
        parkAirportLoadRequested = true;
        lf_startStaticParking(showMessages);
        return;
    }
    DESTINATION.enable(true);
    ParkAirport first;
    {
        std::lock_guard lock(parkAirportsMutex);
        if (parkAirports.empty())
            return;
        first = parkAirports.front();
    }
    const double d = gf_distanceNm(pos, first.pos);
    // lf_setParkAirport stands last because it changes the park airport: it must run only once
    // range and height are met. Entries after the first are not tried.
    if (d <= AIRPORT_RANGE.value && lf_lowEnough() && lf_setParkAirport(first.icao)) {
        gf_showMessage(fmt::format("{} in sight at {:.1F} nm", first.icao, d), true);
        parkAirportLoadRequested = true;
        lf_startStaticParking(false);
    }
}

void lf_checkParkAirportInSight(const GeoPos& pos) {
    if (userOnGround.load())
        return;
    const double d = gf_distanceNm(pos, parkAirport.pos());
    // Being above AIRPORT_HEIGHT counts as out of sight even within range, and leads to the drop
    // at the end of the function.
    if (d <= AIRPORT_RANGE.value && lf_lowEnough()) {
        ParkAirport first;
        {
            std::lock_guard lock(parkAirportsMutex);
            if (parkAirports.empty() || parkAirports.front().icao == parkAirport.code)
                return;
            first = parkAirports.front();
        }
        const double fd = gf_distanceNm(pos, first.pos);
        // With a range of 30 and the park airport at 12 nm, a first entry at 9 or 12 nm replaces
        // it, while one at 15 nm has to wait until it is no farther than the current one.
        if (fd <= AIRPORT_RANGE.value && fd <= d) {
            gf_log("");
            gf_log(fmt::format("{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                               gf_trafficClock(), first.icao, fd, parkAirport.icaoAndIata()));
            gf_dropParkAirport();
        }
        return;
    }
    gf_log("");
    gf_log(fmt::format("{} {} is out of sight ({:.1F} nm), parked aircraft will be removed", gf_trafficClock(),
                       parkAirport.icaoAndIata(), d));
    gf_dropParkAirport();
}

// The order within a step matters: finished static parking is wound up first, then a requested
// load is done, and only a step without a load looks at the user's position. Sorting precedes
// choosing and checking because both look at the first list entry.
void gf_checkForParkAirportUpdates(bool showMessages) {
    try {
        if (staticParkingBusy.load() && gf_staticParkingPlanEmpty()) {
            lf_unlockParkingControls();
            gf_clearMessage();
            gf_countStatics(true);
            gf_countLiveParked(true);
        }
        if (parkAirportLoadRequested) {
            gf_clearMessage();
            // Reset before the load, so a load that fails or throws is not repeated at each step.
            parkAirportLoadRequested = false;
            const std::string err = lf_readParkedFile();
            if (!err.empty()) {
                gf_showMessage(err, true);
                // The code was set when the airport was chosen, so a failed load has to clear it
                // again for the next step to choose afresh.
                lf_leaveParkAirport();
            } else {
                lf_initialStaticParking();
            }
            DESTINATION.enable(true);
            return;
        }
        const GeoPos pos{userAc.latitude, userAc.longitude};
        if (lf_inZeroBox(pos))
            return;
        lf_sortByDistance(pos);
        if (!parkAirport.code.empty())
            lf_checkParkAirportInSight(pos);
        else
            lf_chooseParkAirport(pos, showMessages);
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "gf_checkForParkAirportUpdates", e.what()));
        throw;
    }
}

}  // namespace zeb
