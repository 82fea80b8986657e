/*
 * Applies the simulator's answers to the aircraft records: each result of a batch is matched to a
 * live or static record by hexid or object id, which is then updated, queued or erased. A created
 * object waits in postCreationList until its waitCount has reached 200, one step per
 * gf_SimCommands call, before its systems are set. The look-ups share indexes that hold for one
 * call, so object ids are changed and records erased through steps that tell the indexes. A user
 * error is thrown on only after the batch and the list have been worked through.
 */
#include "traffic/sim_results.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/log.h"
#include "simlink/flight_plan.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_vocabulary.h"
#include "traffic/aircraft_records.h"
#include "traffic/record_index.h"
#include "traffic/stand_services.h"
#include "traffic/static_parking.h"

namespace zeb {

namespace {

constexpr double kDefaultStaticPitch = 0.012217304763960306;  // 0.7 degrees

// The records the results name, found by id. A batch's first few look-ups scan the lists; a
// batch with more builds indexes, so that a batch with an answer for every aircraft costs in
// proportion to the traffic, not to its square. Outside gf_SimCommands every look-up scans.
template <typename Record>
std::uint32_t lf_hexidOf(const Record& r) {
    return r.hexid;
}
template <typename Record>
std::uint32_t lf_objectIdOf(const Record& r) {
    return r.objectId;
}
template <typename Record>
using IdIndex = RecordIndex<Record, std::uint32_t (*)(const Record&)>;

struct ResultLookups {
    static constexpr int kScannedLookups = 8;
    IdIndex<LiveAc> liveByHexid{liveAcs, &lf_hexidOf<LiveAc>};
    IdIndex<LiveAc> liveByObjectId{liveAcs, &lf_objectIdOf<LiveAc>};
    IdIndex<SimAc> staticByHexid{staticAcs, &lf_hexidOf<SimAc>};
    IdIndex<SimAc> staticByObjectId{staticAcs, &lf_objectIdOf<SimAc>};
    bool inBatch = false;
    int lookups = 0;

    // The count covers all four indexes together and rises only inside a batch: look-ups 1 to 8
    // scan, the ninth is the first to build an index.
    bool indexed() { return inBatch && ++lookups > kScannedLookups; }
    void reset() {
        liveByHexid.reset();
        liveByObjectId.reset();
        staticByHexid.reset();
        staticByObjectId.reset();
        lookups = 0;
    }
};
ResultLookups lookups;

template <typename Record>
Record* lf_scan(std::vector<Record>& list, std::uint32_t (*key)(const Record&), std::uint32_t id) {
    // Records without an object id hold 0, as after a respawn, and a search for 0 would return the
    // first of them.
    if (id == 0)
        return nullptr;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Record& r) { return key(r) == id; });
    return it == list.end() ? nullptr : &*it;
}

LiveAc* lf_liveByHexid(std::uint32_t hexid) {
    return lookups.indexed() ? lookups.liveByHexid.find(hexid) : lf_scan(liveAcs, &lf_hexidOf<LiveAc>, hexid);
}
LiveAc* lf_liveByObjectId(std::uint32_t objectId) {
    return lookups.indexed() ? lookups.liveByObjectId.find(objectId)
                             : lf_scan(liveAcs, &lf_objectIdOf<LiveAc>, objectId);
}
SimAc* lf_staticByHexid(std::uint32_t hexid) {
    return lookups.indexed() ? lookups.staticByHexid.find(hexid) : lf_scan(staticAcs, &lf_hexidOf<SimAc>, hexid);
}
SimAc* lf_staticByObjectId(std::uint32_t objectId) {
    return lookups.indexed() ? lookups.staticByObjectId.find(objectId)
                             : lf_scan(staticAcs, &lf_objectIdOf<SimAc>, objectId);
}
void lf_liveObjectIdSet(LiveAc& ac, std::uint32_t objectId) {
    // The index needs the old id and reads the new one from the record, so the old is saved first
    // and the new is set before idChanged. ac must be an element of liveAcs, since its index is
    // worked out from its address.
    const std::uint32_t old = ac.objectId;
    ac.objectId = objectId;
    lookups.liveByObjectId.idChanged(ac, old);
}
void lf_eraseLive(LiveAc* ac) {
    // Both indexes are told while the record is still in place. After the erase ac points at the
    // record moved in from the end, or past the list, and must not be used.
    lookups.liveByHexid.erasing(*ac);
    lookups.liveByObjectId.erasing(*ac);
    gf_eraseSwappingLast(liveAcs, ac);
}
void lf_eraseStatic(SimAc* ac) {
    lookups.staticByHexid.erasing(*ac);
    lookups.staticByObjectId.erasing(*ac);
    gf_eraseSwappingLast(staticAcs, ac);
}

// Indexes for one gf_SimCommands call: the lists change between ticks in ways no index follows.
class BatchScope {
  public:
    BatchScope() {
        lookups.reset();
        lookups.inBatch = true;
    }
    ~BatchScope() {
        lookups.inBatch = false;
        lookups.reset();
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;
};

// The refused aircraft is noted and erased; the refusal that is one too many ends the run, and
// its aircraft is erased all the same.
template <typename Record>
void lf_refused(Record* ac, void (*erase)(Record*)) {
    try {
        ac->liveryNotCreated();
    } catch (...) {
        erase(ac);
        throw;
    }
    erase(ac);
}

void lf_createFailed(std::uint32_t hexid) {
    // The number decides the list: 10001 and up is sought only among the live aircraft, 10000 and
    // below only among the statics.
    if (hexid > 10000) {
        if (LiveAc* ac = lf_liveByHexid(hexid))
            lf_refused(ac, &lf_eraseLive);
        return;
    }
    if (SimAc* s = lf_staticByHexid(hexid))
        lf_refused(s, &lf_eraseStatic);
}

}  // namespace

void gf_SimCommands() {
    const BatchScope scope;
    const std::vector<SimResult>& batch = gf_takeSimResults();
    std::exception_ptr runEnding;
    for (const SimResult& result : batch) {
        try {
            lf_handleSimResult(result);
        } catch (const UserErrorException& e) {
            gf_log(fmt::format("{}: {}", "gf_SimCommands", e.what()));
            // The first such error is the one thrown at the end; the results after it are still
            // applied.
            if (!runEnding)
                runEnding = std::current_exception();
        } catch (const std::exception& e) {
            gf_log(fmt::format("{}: {}", "gf_SimCommands", e.what()));
        }
    }
    try {
        bool finished = false;
        // Entries queued by this batch take their first step in the same call. Finished ones are
        // only marked, so the loop's iterators stay valid, and an exception leaves the remaining
        // steps to the next call.
        for (SimResult& entry : postCreationList)
            lf_postCreationStep(entry, finished);
        if (finished)
            std::erase_if(postCreationList, [](const SimResult& e) { return e.waitCount < 0; });
    } catch (const std::exception& e) {
        gf_log(fmt::format("{}: {}", "gf_SimCommands", e.what()));
    }
    if (runEnding)
        std::rethrow_exception(runEnding);
}

void lf_handleSimResult(const SimResult& r) {
    switch (r.kind) {
        case SimResultKind::LiveCreated:
            if (LiveAc* ac = lf_liveByHexid(r.key); ac && ac->onCreated(r))
                postCreationList.push_back(r);
            return;
        case SimResultKind::StaticCreated:
            postCreationList.push_back(r);
            return;
        case SimResultKind::ObjectRemoved:
            lf_objectRemoved(r.objectId);
            return;
        case SimResultKind::GroundData: {
            LiveAc* ac = lf_liveByObjectId(r.objectId);
            if (!ac)
                return;
            // touchDown comes before the altitude, so the test of onGround below sees the state it
            // leaves. A static CG height of 12 and d1 of 430 give an altitude of 442; in the air
            // with countdown at 1 or less the altitude stays as it is.
            if (r.key == 1 && !ac->onGround && ac->countdown <= 1)
                ac->touchDown();
            ac->agl = r.d2;
            if (ac->onGround || ac->countdown >= 2)
                ac->altitude = ac->staticCgHeight + r.d1;
            return;
        }
        case SimResultKind::StaticCg: {
            LiveAc* ac = lf_liveByObjectId(r.objectId);
            if (!ac)
                return;
            if (r.d1 < 1 || r.d1 > 35) {
                if (LOG.value)
                    gf_log(fmt::format("{}: static CG {:.1F}ft wrong?", ac->acText(), r.d1));
            } else {
                ac->staticCgHeight = r.d1;
            }
            // Pitches above -1 and up to 2.5 degrees are taken as they are; 3 degrees, for
            // instance, is replaced by the 0.7 default.
            ac->staticPitch = (r.d2 <= -1 * degToRad || r.d2 > 2.5 * degToRad) ? kDefaultStaticPitch : r.d2;
            return;
        }
        case SimResultKind::CreateFailed:
            lf_createFailed(r.key);
            return;
    }
}

bool LiveAc::onCreated(const SimResult& r) {
    if (r.objectId <= 2)
        return false;
    // Set before the flight plan and the request below, which both use objectId, and through the
    // helper, so that later results of the same batch find the aircraft by it.
    lf_liveObjectIdSet(*this, r.objectId);
    agl = r.d2;
    if (!reports.at(0).airborne) {
        onGround = true;
        setGear(true);
        stepAlt = 0;
        if (motionState == MotionState::Parked) {
            parkSlot = daySlotClock();
            if (LOG.value)
                gf_log(fmt::format("{:8}: {:8} parks", gf_standName(standId), callsign));
            // The live aircraft now holds the stand, so static entries planned for it go. A
            // negative standId is compared as 0.
            std::erase_if(staticPlan, [this](const StaticParkEntry& e) {
                return e.standNumber == static_cast<std::uint32_t>(std::max(0, standId));
            });
        }
    }
    countdown = 1;
    createFlightPlan();
    const auto asked = gf_simRequest([&](SimHandle h) {
        return gf_simRequestDataOnSimObject(h, REQ_STATIC_CG, DEF_STATIC_CG, objectId, SimPeriod::Once);
    });
    if (gf_simRequestFailed(asked)) {
        gf_logHighlighted("SimConnect request StaticCG fails");
        gf_simRequestError();
    }
    return true;
}

void LiveAc::createFlightPlan() {
    if (origin.empty() || destination.empty())
        return;
    // The name is built from objectId, which lets lf_objectRemoved rebuild the same path and
    // delete the file.
    std::filesystem::path path = gf_flightPlanFolder() / gf_flightPlanFileName(static_cast<std::int32_t>(objectId));
    if (!gf_writeFlightPlan(path, *this))
        path.clear();
    bool sent = false;
    if (!path.empty()) {
        if (MSFS_2020.value) {
            const auto asked = gf_simRequest([&](SimHandle h) {
                return gf_simAISetAircraftFlightPlan(h, objectId, path.string().c_str(), REQ_FLIGHT_PLAN);
            });
            sent = !gf_simRequestFailed(asked);
        } else {
            sent = true;
        }
    }
    planWritten = sent;
    if (!sent)
        gf_logHighlighted(fmt::format("{} creating a flight plan failed", csRegOprTypeText()));
}

void LiveAc::configureAfterCreation() {
    const PosReport& f = reports.at(0);
    if (f.airborne) {
        gf_queueClientEvent(objectId, ENGINE_AUTO_START, 0);
        if (category != 5)
            gf_queueClientEvent(objectId, SPOILERS_SET, 0);
        // At altitude 9000 and agl 1500 the two lights tied to altitude are on and the last one is
        // off.
        AcLights lights{1, 1, altitude <= 10000 ? 1 : 0, 0, 1, altitude <= 10000 ? 1 : 0, agl >= 2000 ? 1 : 0};
        gf_queueLights(objectId, lights);
    } else {
        if (category != 5)
            gf_queueClientEvent(objectId, SPOILERS_SET, 0);
        const bool parked = motionState == MotionState::Parked;
        gf_queueClientEvent(objectId, parked ? ENGINE_AUTO_SHUTDOWN : ENGINE_AUTO_START, 0);
        AcLights lights;
        lights.nav = parked ? (NAV_LIGHTS_WHILE_PARKED.value ? 1 : 0) : 1;
        lights.beacon = parked ? 0 : 1;
        lights.taxi = motionState == MotionState::Taxi ? 1 : 0;
        lights.logo = 1;
        lights.cabin = 1;
        gf_queueLights(objectId, lights);
        setThrottle(category == 5 ? 4 : 0);
        setFlaps(motionState == MotionState::Taxi ? 1 : 0);
    }
    // A record asked to leave meanwhile stays leaving.
    if (simState != SimState::Removing)
        simState = SimState::InSim;
}

void lf_postCreationStep(SimResult& e, bool& finished) {
    if (e.waitCount < 0)
        return;
    const auto end = [&] {
        e.waitCount = -1;
        finished = true;
    };
    if (e.kind == SimResultKind::StaticCreated) {
        if (e.waitCount < 200) {
            ++e.waitCount;
            return;
        }
        // The first static with the entry's hexid is the one lf_staticParked takes.
        if (SimAc* s = lf_staticByHexid(e.key); s && lf_staticParked(e, *s, finished))
            return;
        return end();
    }
    if (e.waitCount < 200) {
        const std::int32_t old = e.waitCount++;
        // old is the count before the increment, so from 0 these are steps 50 and 100. There are
        // two toggles, so the second undoes the first.
        if (old == 49 || old == 99) {
            const auto sent = gf_simRequest([&](SimHandle h) {
                return gf_simTransmitClientEvent(h, e.objectId, ALL_LIGHTS_TOGGLE, 0, GROUP_AI, 0);
            });
            if (gf_simRequestFailed(sent))
                gf_logHighlighted("SimConnect gf_allLightsToggle fails");
        }
        return;
    }
    // Looked up only now, because the record may have moved or been erased during the wait. The
    // entry ends before the aircraft is configured, so an exception there does not bring it round
    // again.
    LiveAc* ac = lf_liveByHexid(e.key);
    end();
    if (!ac)
        return;
    ac->configureAfterCreation();
    if (ac->removeWhenCreated) {
        ac->removeWhenCreated = false;
        // configureAfterCreation leaves a Removing record as it is, so the state is put to InSim
        // before the removal asked for earlier is carried out.
        ac->simState = SimState::InSim;
        ac->removeFromSim();
    }
}

bool lf_staticParked(SimResult& e, SimAc& s, bool& finished) {
    if (s.hexid != e.key)
        return false;
    const std::uint32_t oldId = s.objectId;
    // The static gets this object id only here, after the wait; until then a removal that names
    // the object finds no static.
    s.objectId = e.objectId;
    lookups.staticByObjectId.idChanged(s, oldId);
    if (s.simState != SimState::Removing)
        s.simState = SimState::InSim;
    s.setParkedSystems();
    e.waitCount = -1;
    if (LOG.value)
        gf_log(fmt::format("{:8}: {:8} parked", gf_standName(s.standId), s.callsign));
    finished = true;
    if (s.removeWhenCreated) {
        s.removeWhenCreated = false;
        s.simState = SimState::InSim;
        s.removeFromSim();
    }
    return true;
}

void lf_objectRemoved(std::uint32_t objectId) {
    if (objectId == 0)
        return;
    if (LiveAc* ac = lf_liveByObjectId(objectId)) {
        if (ac->simState == SimState::Respawn) {
            // A respawning aircraft keeps its record, stand and flight plan file; only the object
            // is gone, so its id returns to 0 until the next creation sets one.
            ac->simState = SimState::Buffered;
            ac->throttleIndex = 5;
            ac->flapsIndex = 4;
            lf_liveObjectIdSet(*ac, 0);
            return;
        }
        if (ac->simState != SimState::Removing)
            gf_freeStand(ac->standId);
        if (ac->planWritten) {
            const auto plan = gf_flightPlanFolder() / gf_flightPlanFileName(static_cast<std::int32_t>(objectId));
            // With an error code, remove reports a failed deletion instead of throwing, so the
            // record is still erased below.
            std::error_code ec;
            std::filesystem::remove(plan, ec);
            if (ec)
                gf_log(fmt::format("lf_objectRemoved: {} not deleted: {}", plan.string(), ec.message()));
        }
        lf_eraseLive(ac);
        return;
    }
    if (SimAc* s = lf_staticByObjectId(objectId))
        lf_eraseStatic(s);
}

}  // namespace zeb
