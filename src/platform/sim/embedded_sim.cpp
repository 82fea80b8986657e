// The embedded simulator's object model and time: the user aircraft and the AI objects, the
// tick that creates, removes and answers what the clients asked for, the scripting of tests and
// the inspection of the state.
#include "platform/sim/embedded_sim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include <fmt/format.h>

#include "platform/sim/embedded_sim_state.h"
#include "platform/sim/sim_variables.h"

namespace zeb {

using namespace embedded;

namespace {

// Great-circle distance by the haversine formula, from degrees, on a sphere of the Earth's mean
// radius; one degree of latitude comes to about 111195 m. The min keeps a rounding error from
// pushing the argument of asin above 1, which would give NaN.
double distanceMeters(double lat1, double lon1, double lat2, double lon2) {
    constexpr double r = 6371008.8;
    const double p1 = lat1 * std::numbers::pi / 180, p2 = lat2 * std::numbers::pi / 180;
    const double dp = p2 - p1, dl = (lon2 - lon1) * std::numbers::pi / 180;
    const double a =
        std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * r * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace

// Only the name and version numbers depend on the generation; any value but 2024 returns the plain
// defaults.
EmbeddedSimConfig EmbeddedSimConfig::forGeneration(int generation) {
    EmbeddedSimConfig c;
    if (generation == 2024) {
        c.applicationName = "SunRise";
        c.versionMajor = 12;
        c.versionMinor = 1;
        c.buildMajor = 310;
        c.buildMinor = 0;
    }
    return c;
}

// The sendId is that of the refused request, so the client can tell which of its calls the
// exception belongs to.
void EmbeddedSim::Impl::exceptionTo(Connection& c, SimException code, std::uint32_t sendId, std::uint32_t index) {
    SimRecvException e;
    e.exception = static_cast<std::uint32_t>(code);
    e.sendId = sendId;
    e.index = index;
    post(c, makeMessage(e, SimRecvId::Exception));
}

// The message is built anew for each id handed in, since it carries the subscriber's own event id.
void EmbeddedSim::Impl::sysEventToAll(SysEvent ev, std::uint32_t data) {
    toSubscribers(ev, [&](std::uint32_t id) {
        SimRecvEvent e;
        e.eventId = id;
        e.data = data;
        return makeMessage(e, SimRecvId::Event);
    });
}

void EmbeddedSim::Impl::addRemoveToAll(SysEvent ev, const EmbeddedObject& o) {
    toSubscribers(ev, [&](std::uint32_t id) {
        SimRecvEventObjectAddRemove e;
        e.eventId = id;
        e.data = o.objectId;
        e.objectType = o.type;
        return makeMessage(e, SimRecvId::EventObjectAddRemove);
    });
}

// The user's aircraft answers to two ids, the fixed SIM_OBJECT_ID_USER and its configured one. A
// pointer to another object points into the objects vector and is no longer valid once an object
// is added or erased.
EmbeddedObject* EmbeddedSim::Impl::object(std::uint32_t id) {
    if (id == SIM_OBJECT_ID_USER || id == cfg.user.objectId)
        return &cfg.user;
    return aiObj(id);
}

// Object ids are handed out in increasing order and objects keep their order when one leaves,
// so the list is sorted by id.
EmbeddedObject* EmbeddedSim::Impl::aiObj(std::uint32_t id) {
    // lower_bound stops at the first id not below the one asked for, so the match must still be
    // checked: among 5, 7 and 9 a search for 6 stops at 7.
    const auto it = std::lower_bound(objects.begin(), objects.end(), id,
                                     [](const EmbeddedObject& o, std::uint32_t v) { return o.objectId < v; });
    return it != objects.end() && it->objectId == id ? &*it : nullptr;
}

void EmbeddedSim::Impl::updateGround(EmbeddedObject& o) const {
    // The user's flag stays as it was supplied. For the others 2 ft of tolerance apply: with
    // terrain at 100 ft and a static height of 4 ft, an object counts as on the ground up to 106
    // ft.
    if (!o.user)
        o.onGround = o.altitudeFt - cfg.terrainElevationFt <= o.staticCgFt + 2.0;
}

void EmbeddedSim::Impl::answer(Connection& c, const Request& r, const EmbeddedObject& o, std::uint32_t entry,
                               std::uint32_t outOf) {
    const auto def = c.definitions.find(r.defineId);
    // A request with an unknown definition gets neither data nor an exception, and serve still
    // counts it as served.
    if (def == c.definitions.end())
        return;
    Message msg;
    SimRecvObjectData d;
    d.requestId = r.requestId;
    d.objectId = o.objectId;
    d.defineId = r.defineId;
    d.entryNumber = entry;
    d.outOf = outOf;
    d.defineCount = static_cast<std::uint32_t>(def->second.size());
    msg.data = simvars::packBlock(def->second, o, ctx());
    // Counts the packed values alone, while size further down covers the record and the values
    // together.
    d.dataSize = static_cast<std::uint32_t>(msg.data.size());
    if (r.byType) {
        SimRecvObjectDataByType b;
        // Copies the fields both records share; id and size are set afterwards because they differ
        // for this record type.
        static_cast<SimRecvObjectData&>(b) = d;
        b.id = static_cast<std::uint32_t>(SimRecvId::SimObjectDataByType);
        b.size = static_cast<std::uint32_t>(sizeof(b) + msg.data.size());
        msg.body = b;
    } else {
        d.id = static_cast<std::uint32_t>(SimRecvId::SimObjectData);
        d.size = static_cast<std::uint32_t>(sizeof(d) + msg.data.size());
        msg.body = d;
    }
    post(c, std::move(msg));
}

// Returns false only when a single requested object no longer exists, which makes tick drop a
// periodic request. A request by type succeeds even when nothing matches, in which case no message
// is posted at all.
bool EmbeddedSim::Impl::serve(Connection& c, const Request& r) {
    if (!r.byType) {
        EmbeddedObject* o = object(r.objectId);
        if (!o)
            return false;
        answer(c, r, *o, 1, 1);
        return true;
    }
    // All matches are collected before the first answer, since every answer carries the total.
    std::vector<const EmbeddedObject*> found;
    auto fits = [&](const EmbeddedObject& o) {
        if (r.type != SimObjectType::All && o.type != r.type)
            return false;
        return distanceMeters(cfg.user.latitude, cfg.user.longitude, o.latitude, o.longitude) <= r.radius;
    };
    // The user's aircraft is at distance 0 from itself, so with a radius of 0 or more only the
    // type can exclude it, and it comes first in the answers.
    if (fits(cfg.user))
        found.push_back(&cfg.user);
    for (const auto& o : objects)
        if (fits(o))
            found.push_back(&o);
    const auto n = static_cast<std::uint32_t>(found.size());
    // Entries count from 1: three matches are sent as 1, 2 and 3 of 3.
    for (std::uint32_t i = 0; i < n; ++i)
        answer(c, r, *found[i], i + 1, n);
    return true;
}

// Checks the title, the tail number, the scripted refusals and then the object limit. The first
// failure posts an exception and leaves the objects and the id counter untouched.
void EmbeddedSim::Impl::create(Connection& c, const Creation& cr) {
    const bool known = cfg.knownTitles.count(cr.title) != 0;
    if (!known || cr.tail.size() > maxTailNumber || refuse > 0) {
        // A scripted refusal is used up only by a creation whose title and tail number are good; a
        // bad one fails for its own reason and leaves the count alone.
        if (known && cr.tail.size() <= maxTailNumber)
            --refuse;
        exceptionTo(c, SimException::CreateObjectFailed, cr.sendId, known ? 2 : 1);
        return;
    }
    // The limit covers the objects of all clients together. Those from addOwnObject have creator 0
    // and are left out.
    const auto aiCount =
        std::count_if(objects.begin(), objects.end(), [](const EmbeddedObject& o) { return o.creator != 0; });
    if (static_cast<std::uint32_t>(aiCount) >= maxAiObjects) {
        exceptionTo(c, SimException::TooManyObjects, cr.sendId, 0);
        return;
    }
    EmbeddedObject o;
    o.objectId = nextObjectId++;
    o.type = SimObjectType::Aircraft;
    o.creator = c.handle;
    o.title = cr.title;
    o.atcId = cr.tail;
    o.staticCgFt = cfg.staticCgFt;
    o.staticPitchRad = cfg.staticPitchRad;
    o.latitude = cr.pos.latitude;
    o.longitude = cr.pos.longitude;
    // Clients give angles in degrees, the object keeps radians.
    o.pitchRad = cr.pos.pitch * std::numbers::pi / 180;
    o.bankRad = cr.pos.bank * std::numbers::pi / 180;
    o.headingRad = cr.pos.heading * std::numbers::pi / 180;
    o.trueAirspeedKt = cr.pos.airspeed;
    // On the ground the requested altitude is ignored: terrain at 100 ft and a static height of 4
    // ft give 104 ft, which updateGround then finds to be on the ground.
    o.altitudeFt = cr.pos.onGround ? cfg.terrainElevationFt + o.staticCgFt : cr.pos.altitude;
    if (cr.pos.onGround)
        o.gear = 1;
    updateGround(o);
    objects.push_back(o);
    // Posted before the assigned id, so a creator that subscribed to this event is told of the
    // object before it learns which request it belongs to.
    addRemoveToAll(SysEvent::ObjectAdded, o);
    SimRecvAssignedObjectId a;
    a.requestId = cr.requestId;
    a.objectId = o.objectId;
    post(c, makeMessage(a, SimRecvId::AssignedObjectId));
}

void EmbeddedSim::Impl::eraseObject(std::uint32_t id) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](const EmbeddedObject& o) { return o.objectId == id; });
    if (it == objects.end())
        return;
    // The event needs the id and type after the erase, which invalidates the iterator, so the
    // object is copied first.
    const EmbeddedObject gone = *it;
    objects.erase(it);
    addRemoveToAll(SysEvent::ObjectRemoved, gone);
}

void EmbeddedSim::Impl::moveUser(double ms) {
    EmbeddedObject& u = cfg.user;
    if (!cfg.flightRunning || u.groundSpeedKt <= 0)
        return;
    // Knots times milliseconds over the milliseconds in an hour: 120 kt for 50 ms is about 0.00167
    // nautical miles.
    const double nm = u.groundSpeedKt * ms / 3600000.0;
    // A nautical mile is one minute of latitude, so a sixtieth of the distance is in degrees. The
    // heading counts from north, hence cosine for latitude and sine for longitude.
    u.latitude += nm / 60 * std::cos(u.headingRad);
    // Meridians draw together towards the poles: at 60 degrees the longitude step doubles. The
    // floor of 0.01 keeps the division finite at the pole itself.
    const double c = std::max(0.01, std::cos(u.latitude * std::numbers::pi / 180));
    u.longitude += nm / 60 * std::sin(u.headingRad) / c;
}

// Runs one step at the time advanceTo has already set. The user moves first; then each live client
// has its creations, removals, single requests, periodic requests and frame events handled in that
// order, so a request sees what the same client created or removed in this tick. Work done once a
// second comes last and reflects the finished step.
void EmbeddedSim::Impl::tick(double ms) {
    moveUser(ms);
    const bool second = timeMs >= nextSecondMs;
    // Moves to the next whole second after the current time, however many were passed: from 1000
    // at time 3500 it goes to 4000, and only one OneSecond event is sent.
    if (second)
        nextSecondMs += 1000 * ((timeMs - nextSecondMs) / 1000 + 1);
    for (auto& [h, c] : connections) {
        if (c.dead)
            continue;
        for (const auto& cr : c.creations)
            create(c, cr);
        c.creations.clear();
        for (const auto& rm : c.removals) {
            // Looked up anew for each removal, because an erase shifts the vector. The same id
            // listed twice is erased once and then reported as unrecognized.
            EmbeddedObject* o = object(rm.objectId);
            if (!o)
                exceptionTo(c, SimException::UnrecognizedId, rm.sendId, 1);
            else if (o->user)
                exceptionTo(c, SimException::OperationInvalidForObjectType, rm.sendId, 1);
            else
                eraseObject(rm.objectId);
        }
        c.removals.clear();
        std::vector<Request> once;
        // Swapping empties the client's list, so each of these requests is tried once, whether or
        // not its object exists.
        once.swap(c.once);
        for (const auto& r : once)
            serve(c, r);
        for (auto it = c.periodic.begin(); it != c.periodic.end();) {
            Request& r = it->second;
            bool keep = true;
            if (r.period == SimPeriod::SimFrame || r.period == SimPeriod::VisualFrame) {
                keep = serve(c, r);
            } else if (r.period == SimPeriod::Second && timeMs >= r.nextDueMs) {
                keep = serve(c, r);
                // Counted from this tick and not from the old due time, so a late tick causes no
                // burst: served at 1033, the request is next due at 2033.
                r.nextDueMs = timeMs + 1000;
            }
            it = keep ? std::next(it) : c.periodic.erase(it);
        }
        if (!framesPaused) {
            // One event goes out per subscription that is not switched off, each under its own id.
            for (const auto& [id, s] : c.subscriptions) {
                if (s != SysEvent::Frame || c.eventsOff.contains(id))
                    continue;
                SimRecvEventFrame f;
                f.eventId = id;
                f.frameRate = cfg.frameRate;
                post(c, makeMessage(f, SimRecvId::EventFrame));
            }
        }
    }
    if (second) {
        // Stepped time never rereads the file, so values set through calls such as setUser are not
        // overwritten by it.
        if (!cfg.steppedTime)
            rereadScenario();
        sysEventToAll(SysEvent::OneSecond, 0);
        if (!cfg.stateFile.empty())
            writeState(cfg.stateFile);
    }
}

// Takes over only part of a changed file: the user's aircraft, the frame rate, the terrain, the
// known titles and the silent setting. The flight state, the name and the version stay as they
// are, and connections and AI objects are kept.
void EmbeddedSim::Impl::rereadScenario() {
    if (cfg.scenarioFile.empty())
        return;
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(cfg.scenarioFile, ec);
    if (ec || t == scenarioTime)
        return;
    scenarioTime = t;
    try {
        // Loaded into a separate config first, so a file that throws leaves the running one
        // untouched.
        const EmbeddedSimConfig next = gf_loadSimScenario(cfg.scenarioFile);
        // The user's id survives the reload, since clients may already be using it.
        const std::uint32_t id = cfg.user.objectId;
        cfg.user = next.user;
        cfg.user.user = true;
        cfg.user.objectId = id;
        cfg.frameRate = next.frameRate;
        cfg.terrainElevationFt = next.terrainElevationFt;
        cfg.knownTitles = next.knownTitles;
        cfg.silent = next.silent;
        for (auto& o : objects)
            updateGround(o);
    } catch (const std::exception&) {
        // A half-written or broken file: the next change is read again.
    }
}

// Runs every tick due up to the target. The tick time is kept as a fraction so that uneven
// intervals do not drift: with 12.5 ms the ticks fall at 12, 25 and 37, and tick receives 12, 13
// and 12 ms. The small tolerance keeps a rounding error from putting a due tick off.
void EmbeddedSim::Impl::advanceTo(std::uint64_t target) {
    int ticks = 0;
    while (nextTickMs <= static_cast<double>(target) + 1e-6) {
        // Read before the tick, which may reload the scenario; a change takes effect from the
        // following step.
        const double interval = tickInterval();
        const std::uint64_t at = static_cast<std::uint64_t>(nextTickMs);
        // The min keeps this unsigned difference from wrapping when the clock is already past the
        // tick.
        const double ms = static_cast<double>(at - std::min(at, timeMs));
        timeMs = std::max(timeMs, at);
        tick(ms);
        nextTickMs += interval;
        // The 1001st tick of one call is the last: the remaining ones are skipped and the schedule
        // resumes one interval after the target.
        if (++ticks > 1000)
            nextTickMs = static_cast<double>(target) + interval;  // after a long stall
    }
    // Between ticks the clock still reaches the target.
    timeMs = std::max(timeMs, target);
}

void EmbeddedSim::Impl::pumpRealTime() {
    if (cfg.steppedTime)
        return;
    // Measured from a fixed base each time instead of being summed, so the cut to whole
    // milliseconds does not add up.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realBase);
    advanceTo(realBaseSimMs + static_cast<std::uint64_t>(elapsed.count()));
}

// Finds the next tick with something to do, so that a waiting thread can sleep through the empty
// ones; advanceTo still runs those later. Any new kind of work in tick needs a test here too, or
// it may wait until the next full second.
double EmbeddedSim::Impl::nextBusyTickMs() const {
    auto due = static_cast<double>(nextSecondMs);
    for (const auto& [h, c] : connections) {
        if (c.dead)
            continue;
        if (!c.once.empty() || !c.creations.empty() || !c.removals.empty())
            return nextTickMs;
        if (!framesPaused)
            for (const auto& [id, s] : c.subscriptions)
                if (s == SysEvent::Frame && !c.eventsOff.contains(id))
                    return nextTickMs;
        for (const auto& [id, r] : c.periodic) {
            if (r.period == SimPeriod::SimFrame || r.period == SimPeriod::VisualFrame)
                return nextTickMs;
            if (r.period == SimPeriod::Second)
                due = std::min(due, static_cast<double>(r.nextDueMs));
        }
    }
    if (due <= nextTickMs)
        return nextTickMs;
    const double interval = tickInterval();
    // Rounds up to the tick grid: with the next tick at 120, an interval of 50 and work due at
    // 1000, 17.6 intervals become 18 and the result is 1020.
    return nextTickMs + std::ceil((due - nextTickMs) / interval) * interval;
}

std::chrono::steady_clock::time_point EmbeddedSim::Impl::nextTickDue() const {
    // Stepped time moves only through advance, so there is no moment on the real clock to wait
    // for.
    if (cfg.steppedTime)
        return std::chrono::steady_clock::time_point::max();
    const double ahead = std::max(0.0, nextBusyTickMs() - static_cast<double>(realBaseSimMs));
    // Rounded up, since waking a fraction early would find no tick due.
    return realBase + std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(ahead)));
}

// Loads the scenario from the current folder the first time a configuration is needed, and falls
// back to the loader's result for an empty path when that throws. The caller must hold the lock.
void EmbeddedSim::Impl::ensureConfigured() {
    if (configured)
        return;
    EmbeddedSimConfig c;
    try {
        c = gf_loadSimScenario(std::filesystem::current_path() / simScenarioFile);
    } catch (const std::exception&) {
        c = gf_loadSimScenario({});
    }
    reset(c);
}

// Starts over from time 0 and drops connections, objects, the call log and all scripted refusals
// and failures. Whatever a test scripts must therefore be set after configuring.
void EmbeddedSim::Impl::reset(const EmbeddedSimConfig& c) {
    cfg = c;
    cfg.user.user = true;
    cfg.user.type = SimObjectType::Aircraft;
    if (cfg.user.objectId == 0)
        cfg.user.objectId = 1;
    if (!cfg.flightRunning) {
        cfg.user.latitude = 0;
        cfg.user.longitude = 0;
    }
    configured = true;
    {
        std::error_code ec;
        // Remembers the file's time so that the first reread does not load the same contents
        // again.
        scenarioTime = cfg.scenarioFile.empty() ? std::filesystem::file_time_type{}
                                                : std::filesystem::last_write_time(cfg.scenarioFile, ec);
    }
    timeMs = 0;
    // Needs the new cfg in place; the first tick comes one interval after the start, not at 0.
    nextTickMs = tickInterval();
    nextSecondMs = 1000;
    framesPaused = false;
    realBase = std::chrono::steady_clock::now();
    realBaseSimMs = 0;
    connections.clear();
    objects.clear();
    nextObjectId = firstAiObjectId;
    refuse = 0;
    dispatchCalls = 0;
    failures.fill(0);
    log.clear();
    // Wakes threads waiting for messages, as their connections have just been removed.
    posted.notify_all();
}

void EmbeddedSim::Impl::writeState(const std::filesystem::path& file) const {
    std::int64_t sod = 0, doy = 0, year = 0;
    // Fills the second of the day, the day of the year and the year; a second of the day of 3725
    // is printed as 01:02:05.
    simvars::zuluParts(ctx().zuluEpoch, sod, doy, year);
    std::string out =
        fmt::format("embedded simulator, time {:.1f} s, zulu {} day {} {:02}:{:02}:{:02}, {} fps, flight {}\n",
                    static_cast<double>(timeMs) / 1000, year, doy, sod / 3600, sod / 60 % 60, sod % 60, cfg.frameRate,
                    cfg.flightRunning ? "running" : "not running");
    auto line = [&](const EmbeddedObject& o) {
        const double deg = 180 / std::numbers::pi;
        out += fmt::format(
            "{:>6} {:<8} \"{}\" lat {:.6f} lon {:.6f} alt {:.0f} ft agl {:.0f} ft hdg {:.1f} pitch {:.1f} bank "
            "{:.1f} "
            "vs {:.1f} fps tas {:.0f} kt gs {:.0f} kt {} lights {:#x} gear {} flaps {} throttle {} spoilers {} "
            "engines {} "
            "freeze {}{}{} released {}{}\n",
            o.user ? std::string("user") : std::to_string(o.objectId), o.atcId, o.title, o.latitude, o.longitude,
            o.altitudeFt, o.altitudeFt - cfg.terrainElevationFt, o.headingRad * deg, o.pitchRad * deg, o.bankRad * deg,
            o.verticalSpeedFps, o.trueAirspeedKt, o.groundSpeedKt, o.onGround ? "ground" : "air", o.lightStates, o.gear,
            o.flaps, o.throttle, o.spoilers, o.enginesRunning ? "on" : "off", o.freezeLatLon ? "L" : "-",
            o.freezeAltitude ? "A" : "-", o.freezeAttitude ? "T" : "-", o.releaseCount,
            o.departure.empty() && o.destination.empty()
                ? std::string()
                : fmt::format(" plan {} {}-{}", o.flightPlanType, o.departure, o.destination));
    };
    line(cfg.user);
    for (const auto& o : objects)
        line(o);
    // Written beside and renamed, so a reader never sees half a file.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename. When the
        // temporary file cannot be opened the former state file stays.
        std::ofstream f(tmp, std::ios::trunc);
        if (!f)
            return;
        f << out;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
}

EmbeddedSim::EmbeddedSim() : impl_(std::make_unique<Impl>()) {}
EmbeddedSim::~EmbeddedSim() = default;

void EmbeddedSim::configure(const EmbeddedSimConfig& config) {
    // Impl's own methods do not lock; they rely on the public method that calls them holding this
    // mutex.
    std::lock_guard lock(impl_->m);
    impl_->reset(config);
}

bool EmbeddedSim::configured() const {
    std::lock_guard lock(impl_->m);
    return impl_->configured;
}

void EmbeddedSim::advance(int ms) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    // Zero or a negative value moves nothing but still makes sure a configuration is loaded.
    if (ms > 0)
        impl_->advanceTo(impl_->timeMs + static_cast<std::uint64_t>(ms));
}

std::uint64_t EmbeddedSim::timeMs() const {
    std::lock_guard lock(impl_->m);
    return impl_->timeMs;
}

void EmbeddedSim::start() {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.running = true;
}

void EmbeddedSim::quit() {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.running = false;
    impl_->cfg.flightRunning = false;
    for (auto& [h, c] : impl_->connections) {
        if (c.dead)
            continue;
        // The quit message is queued before the connection is marked dead. Dead connections remain
        // in the map, where tick passes them over but openConnections still counts them.
        impl_->post(c, makeMessage(SimRecvQuit{}, SimRecvId::Quit));
        c.dead = true;
    }
}

// Replaces the user's aircraft and marks the flight as running. Clients hear FlightLoaded when a
// flight was already running, and otherwise the Sim event with 1; the old state must be read
// before it is overwritten.
void EmbeddedSim::loadFlight(const EmbeddedObject& user) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    Impl& s = *impl_;
    const bool wasRunning = s.cfg.flightRunning;
    const std::uint32_t id = s.cfg.user.objectId;
    s.cfg.user = user;
    s.cfg.user.user = true;
    // An id of 0 means that the current id is kept.
    s.cfg.user.objectId = user.objectId ? user.objectId : id;
    s.cfg.flightRunning = true;
    if (wasRunning) {
        s.toSubscribers(SysEvent::FlightLoaded, [&](std::uint32_t id) {
            SimRecvEventFilename f;
            f.eventId = id;
            // Copies at most one byte less than the field holds, so a longer name is cut.
            std::strncpy(f.fileName, s.cfg.flightFileName.c_str(), sizeof(f.fileName) - 1);
            return makeMessage(f, SimRecvId::EventFilename);
        });
    } else {
        s.sysEventToAll(SysEvent::Sim, 1);
    }
}

// AI objects stay; the user goes to 0/0 at speed 0, and subscribers get the Sim event with 0.
void EmbeddedSim::endFlight() {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.flightRunning = false;
    impl_->cfg.user.latitude = 0;
    impl_->cfg.user.longitude = 0;
    impl_->cfg.user.groundSpeedKt = 0;
    impl_->sysEventToAll(SysEvent::Sim, 0);
}

// Swaps the aircraft's whole state without telling clients; they see it in their next data.
void EmbeddedSim::setUser(const EmbeddedObject& user) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    const std::uint32_t id = impl_->cfg.user.objectId;
    impl_->cfg.user = user;
    impl_->cfg.user.user = true;
    impl_->cfg.user.objectId = user.objectId ? user.objectId : id;
}

void EmbeddedSim::setUserPosition(double latitude, double longitude) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.user.latitude = latitude;
    impl_->cfg.user.longitude = longitude;
}

void EmbeddedSim::setFrameRate(float frameRate) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    // Rates below 1 are raised to 1, so zero or a negative rate cannot get in here.
    impl_->cfg.frameRate = std::max(1.0f, frameRate);
}

void EmbeddedSim::pauseFrames(bool paused) {
    std::lock_guard lock(impl_->m);
    // Holds back only the frame events; time, requests and the one-second event go on.
    impl_->framesPaused = paused;
}

void EmbeddedSim::setTerrainElevation(double feet) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.terrainElevationFt = feet;
    // Altitudes stay as they are; only the ground flags of the AI objects are worked out again.
    for (auto& o : impl_->objects)
        impl_->updateGround(o);
}

void EmbeddedSim::setApplicationName(const std::string& name) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.applicationName = name;
}

void EmbeddedSim::addKnownTitle(const std::string& title) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.knownTitles.insert(title);
}

void EmbeddedSim::refuseCreations(int count) {
    std::lock_guard lock(impl_->m);
    impl_->refuse = count;
}

void EmbeddedSim::failCalls(SimCall call, int count) {
    std::lock_guard lock(impl_->m);
    impl_->failures[static_cast<std::size_t>(call)] = count;
}

void EmbeddedSim::injectException(SimException code, std::uint32_t sendId, std::uint32_t index) {
    std::lock_guard lock(impl_->m);
    for (auto& [h, c] : impl_->connections)
        if (!c.dead)
            impl_->exceptionTo(c, code, sendId, index);
}

void EmbeddedSim::injectMessage(std::uint32_t id) {
    std::lock_guard lock(impl_->m);
    for (auto& [h, c] : impl_->connections) {
        if (c.dead)
            continue;
        // A bare header with the given id and no data behind it.
        SimRecv r;
        r.id = id;
        r.size = sizeof(r);
        impl_->post(c, Message{Body{r}, {}});
    }
}

// Adds an object that belongs to no client. The id, creator and user flag passed in are
// overridden, and the id comes from the same counter as for clients' objects, which keeps the list
// sorted for aiObj.
std::uint32_t EmbeddedSim::addOwnObject(const EmbeddedObject& object) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    EmbeddedObject o = object;
    o.user = false;
    o.creator = 0;
    o.objectId = impl_->nextObjectId++;
    impl_->updateGround(o);
    impl_->objects.push_back(o);
    impl_->addRemoveToAll(SysEvent::ObjectAdded, o);
    return o.objectId;
}

void EmbeddedSim::removeOwnObject(std::uint32_t objectId) {
    std::lock_guard lock(impl_->m);
    // Removes any AI object by id, a client's too; an unknown id does nothing.
    impl_->eraseObject(objectId);
}

EmbeddedObject EmbeddedSim::user() const {
    std::lock_guard lock(impl_->m);
    return impl_->cfg.user;
}

std::vector<EmbeddedObject> EmbeddedSim::aiObjects() const {
    std::lock_guard lock(impl_->m);
    // Returns copies, which stay valid while later ticks change the originals.
    return impl_->objects;
}

std::optional<EmbeddedObject> EmbeddedSim::aiObject(std::uint32_t objectId) const {
    std::lock_guard lock(impl_->m);
    for (const auto& o : impl_->objects)
        if (o.objectId == objectId)
            return o;
    return std::nullopt;
}

std::optional<EmbeddedObject> EmbeddedSim::aiObjectByAtcId(const std::string& atcId) const {
    std::lock_guard lock(impl_->m);
    // When several objects share the id text, the oldest is returned.
    for (const auto& o : impl_->objects)
        if (o.atcId == atcId)
            return o;
    return std::nullopt;
}

std::vector<SimCallRecord> EmbeddedSim::callLog() const {
    std::lock_guard lock(impl_->m);
    return impl_->log;
}

void EmbeddedSim::clearCallLog() {
    std::lock_guard lock(impl_->m);
    impl_->log.clear();
}

std::size_t EmbeddedSim::openConnections() const {
    std::lock_guard lock(impl_->m);
    return impl_->connections.size();
}

std::size_t EmbeddedSim::waitingMessages() const {
    std::lock_guard lock(impl_->m);
    std::size_t n = 0;
    for (const auto& [h, c] : impl_->connections)
        n += c.inbox.size();
    return n;
}

// True only when no dispatch is running, every inbox is empty and no connection has a wake-up
// pending or in hand. An empty inbox alone is not enough, as its last message may still be being
// handled.
bool EmbeddedSim::idle() const {
    std::lock_guard lock(impl_->m);
    if (impl_->dispatching != 0)
        return false;
    for (const auto& [h, c] : impl_->connections)
        if (!c.inbox.empty() || c.wakePending || c.wakeInHand)
            return false;
    return true;
}

std::uint64_t EmbeddedSim::dispatchCalls() const {
    std::lock_guard lock(impl_->m);
    return impl_->dispatchCalls;
}

bool EmbeddedSim::flightRunning() const {
    std::lock_guard lock(impl_->m);
    return impl_->cfg.flightRunning;
}

void EmbeddedSim::writeStateFile(const std::filesystem::path& file) const {
    std::lock_guard lock(impl_->m);
    impl_->writeState(file);
}

EmbeddedSim& gf_embeddedSim() {
    // Created on the first call, which the language makes safe across threads, and shared by the
    // whole process.
    static EmbeddedSim sim;
    return sim;
}

}  // namespace zeb
