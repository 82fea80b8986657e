#include "platform/sim/embedded_sim.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <variant>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "platform/sim/sim_variables.h"

namespace zeb {

namespace {

constexpr std::uint32_t kMaxAiObjects = 1000;
constexpr std::uint32_t kMaxRadiusMeters = 200000;
constexpr std::size_t kMaxTailNumber = 12;
constexpr std::uint32_t kFirstAiObjectId = 200;

using Body = std::variant<SimRecv, SimRecvException, SimRecvOpen, SimRecvQuit, SimRecvEvent,
                          SimRecvEventObjectAddRemove, SimRecvEventFilename, SimRecvEventFrame, SimRecvObjectData,
                          SimRecvObjectDataByType, SimRecvAssignedObjectId>;

struct Message {
    Body body;
    std::vector<std::byte> data;  // the data block of object data
};

template <typename T>
Message makeMessage(T body, SimRecvId id) {
    body.id = static_cast<std::uint32_t>(id);
    body.size = sizeof(T);
    return Message{Body{body}, {}};
}

enum class SysEvent : std::uint8_t { Sim, ObjectAdded, ObjectRemoved, Frame, FlightLoaded, OneSecond };

std::optional<SysEvent> findSysEvent(std::string_view name) {
    std::string l(name);
    for (auto& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == "sim")
        return SysEvent::Sim;
    if (l == "objectadded")
        return SysEvent::ObjectAdded;
    if (l == "objectremoved")
        return SysEvent::ObjectRemoved;
    if (l == "frame")
        return SysEvent::Frame;
    if (l == "flightloaded")
        return SysEvent::FlightLoaded;
    if (l == "1sec")
        return SysEvent::OneSecond;
    return std::nullopt;
}

constexpr std::array<std::string_view, 17> kClientEvents{"BEACON_LIGHTS_SET",
                                                         "NAV_LIGHTS_SET",
                                                         "TAXI_LIGHTS_SET",
                                                         "STROBES_SET",
                                                         "LANDING_LIGHTS_SET",
                                                         "CABIN_LIGHTS_SET",
                                                         "LOGO_LIGHTS_SET",
                                                         "ALL_LIGHTS_TOGGLE",
                                                         "FREEZE_LATITUDE_LONGITUDE_SET",
                                                         "FREEZE_ALTITUDE_SET",
                                                         "FREEZE_ATTITUDE_SET",
                                                         "FLAPS_SET",
                                                         "SPOILERS_SET",
                                                         "GEAR_SET",
                                                         "ENGINE_AUTO_START",
                                                         "ENGINE_AUTO_SHUTDOWN",
                                                         "THROTTLE_SET"};

std::int64_t lightBitOf(std::string_view ev) {
    if (ev == "BEACON_LIGHTS_SET")
        return SIM_LIGHT_BEACON;
    if (ev == "NAV_LIGHTS_SET")
        return SIM_LIGHT_NAV;
    if (ev == "TAXI_LIGHTS_SET")
        return SIM_LIGHT_TAXI;
    if (ev == "STROBES_SET")
        return SIM_LIGHT_STROBE;
    if (ev == "LANDING_LIGHTS_SET")
        return SIM_LIGHT_LANDING;
    if (ev == "CABIN_LIGHTS_SET")
        return SIM_LIGHT_CABIN;
    if (ev == "LOGO_LIGHTS_SET")
        return SIM_LIGHT_LOGO;
    return 0;
}

// A text argument of a call; a null pointer is the empty text.
std::string textOf(const char* text) {
    return text ? text : "";
}

// What a client event does to the object it is sent to.
void applyClientEvent(EmbeddedObject& o, const std::string& name, std::uint32_t data) {
    if (const auto bit = lightBitOf(name)) {
        o.lightStates = data ? (o.lightStates | bit) : (o.lightStates & ~bit);
    } else if (name == "ALL_LIGHTS_TOGGLE") {
        o.lightStates ^= SIM_LIGHT_NAV | SIM_LIGHT_BEACON | SIM_LIGHT_LANDING | SIM_LIGHT_TAXI | SIM_LIGHT_STROBE |
                         SIM_LIGHT_LOGO | SIM_LIGHT_CABIN;
    } else if (name == "FREEZE_LATITUDE_LONGITUDE_SET") {
        o.freezeLatLon = data != 0;
    } else if (name == "FREEZE_ALTITUDE_SET") {
        o.freezeAltitude = data != 0;
    } else if (name == "FREEZE_ATTITUDE_SET") {
        o.freezeAttitude = data != 0;
    } else if (name == "FLAPS_SET") {
        o.flaps = data;
    } else if (name == "SPOILERS_SET") {
        o.spoilers = data;
    } else if (name == "GEAR_SET") {
        o.gear = data;
    } else if (name == "ENGINE_AUTO_START") {
        o.enginesRunning = true;
    } else if (name == "ENGINE_AUTO_SHUTDOWN") {
        o.enginesRunning = false;
    } else if (name == "THROTTLE_SET") {
        o.throttle = data;
    }
}

// The arguments of one call as the call log keeps them (see SimCallRecord).
struct CallArgs {
    CallArgs(SimCall call, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0, std::string text = {})
        : call(call), a(a), b(b), c(c), text(std::move(text)) {}
    SimCall call;
    std::uint32_t a, b, c;
    std::string text;
};

struct Request {
    std::uint32_t requestId = 0;
    std::uint32_t defineId = 0;
    std::uint32_t objectId = 0;
    SimPeriod period = SimPeriod::Once;
    std::uint64_t nextDueMs = 0;
    bool byType = false;
    std::uint32_t radius = 0;
    SimObjectType type = SimObjectType::Aircraft;
    std::uint32_t sendId = 0;
};

struct Creation {
    std::uint32_t requestId = 0;
    std::uint32_t sendId = 0;
    std::string title, tail;
    SimInitPosition pos;
};

struct Removal {
    std::uint32_t objectId = 0;
    std::uint32_t sendId = 0;
};

struct Connection {
    SimHandle handle = 0;
    std::string name;
    bool dead = false;  // the simulator quit: every request fails
    std::uint32_t packet = 0;
    std::deque<Message> inbox;
    std::map<std::uint32_t, SysEvent> subscriptions;
    std::map<std::uint32_t, std::vector<simvars::Datum>> definitions;
    std::map<std::uint32_t, std::string> clientEvents;
    std::map<std::uint32_t, std::vector<std::uint32_t>> groups;
    std::map<std::uint32_t, std::uint32_t> groupPriority;
    std::map<std::uint32_t, Request> periodic;  // by request id
    std::vector<Request> once;                  // answered at the next tick
    std::vector<Creation> creations;
    std::vector<Removal> removals;
};

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

double distanceMeters(double lat1, double lon1, double lat2, double lon2) {
    constexpr double r = 6371008.8;
    const double p1 = lat1 * std::numbers::pi / 180, p2 = lat2 * std::numbers::pi / 180;
    const double dp = p2 - p1, dl = (lon2 - lon1) * std::numbers::pi / 180;
    const double a =
        std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * r * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace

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

struct EmbeddedSim::Impl {
    mutable std::mutex m;
    bool configured = false;
    EmbeddedSimConfig cfg;
    std::uint64_t timeMs = 0;
    double nextTickMs = 0;
    std::uint64_t nextSecondMs = 1000;
    bool framesPaused = false;
    std::chrono::steady_clock::time_point realBase;
    std::uint64_t realBaseSimMs = 0;
    std::map<SimHandle, Connection> connections;
    SimHandle nextHandle = 1;
    std::vector<EmbeddedObject> objects;  // AI objects and the simulator's own, by creation
    std::uint32_t nextObjectId = kFirstAiObjectId;
    int refuse = 0;
    int dispatching = 0;  // messages handed to a dispatch procedure that has not returned yet
    std::array<int, static_cast<std::size_t>(SimCall::Count)> failures{};
    std::vector<SimCallRecord> log;

    // --- helpers (m held) ---
    simvars::Context ctx() const {
        return {cfg.terrainElevationFt, cfg.zuluEpochStart + static_cast<std::int64_t>(timeMs / 1000)};
    }
    double tickInterval() const { return 1000.0 / std::max(1.0f, cfg.frameRate); }

    Connection* live(SimHandle h) {
        auto it = connections.find(h);
        if (it == connections.end() || it->second.dead)
            return nullptr;
        return &it->second;
    }

    bool failing(SimCall call) {
        auto& n = failures[static_cast<std::size_t>(call)];
        if (n <= 0)
            return false;
        --n;
        return true;
    }

    void record(const SimCallRecord& rec) {
        if (cfg.recordCalls)
            log.push_back(rec);
    }

    // Starts one call: the failure of a closed or failing connection, else its packet id.
    SimCode begin(SimHandle h, SimCall call, Connection*& c, SimCallRecord& rec, bool sendsPacket = true) {
        rec.handle = h;
        rec.call = call;
        c = live(h);
        if (!c || failing(call)) {
            rec.result = SIM_FAIL;
            record(rec);
            return SIM_FAIL;
        }
        if (sendsPacket)
            rec.sendId = ++c->packet;
        record(rec);
        return SIM_OK;
    }

    // One call of a client under the simulator's lock: recorded; refused (SIM_FAIL) when the
    // connection is closed or the call is told to fail; else given its packet id and carried out
    // by fn. What the simulator objects to comes back later as an exception message: the call
    // itself succeeds, as the real one does.
    template <typename Fn>
    SimCode clientCall(SimHandle h, CallArgs args, Fn&& fn, bool sendsPacket = true) {
        std::lock_guard lock(m);
        SimCallRecord rec;
        rec.a = args.a;
        rec.b = args.b;
        rec.c = args.c;
        rec.text = std::move(args.text);
        Connection* c = nullptr;
        if (begin(h, args.call, c, rec, sendsPacket) != SIM_OK)
            return SIM_FAIL;
        fn(*this, *c, rec);
        return SIM_OK;
    }

    void exceptionTo(Connection& c, SimException code, std::uint32_t sendId, std::uint32_t index) {
        SimRecvException e;
        e.exception = static_cast<std::uint32_t>(code);
        e.sendId = sendId;
        e.index = index;
        c.inbox.push_back(makeMessage(e, SimRecvId::Exception));
    }

    // Puts the message that make builds for a subscription id into the inbox of every open
    // connection, once for each of its subscriptions to the event.
    template <typename Make>
    void toSubscribers(SysEvent ev, Make make) {
        for (auto& [h, c] : connections) {
            if (c.dead)
                continue;
            for (const auto& [id, s] : c.subscriptions)
                if (s == ev)
                    c.inbox.push_back(make(id));
        }
    }

    void sysEventToAll(SysEvent ev, std::uint32_t data) {
        toSubscribers(ev, [&](std::uint32_t id) {
            SimRecvEvent e;
            e.eventId = id;
            e.data = data;
            return makeMessage(e, SimRecvId::Event);
        });
    }

    void addRemoveToAll(SysEvent ev, const EmbeddedObject& o) {
        toSubscribers(ev, [&](std::uint32_t id) {
            SimRecvEventObjectAddRemove e;
            e.eventId = id;
            e.data = o.objectId;
            e.objectType = o.type;
            return makeMessage(e, SimRecvId::EventObjectAddRemove);
        });
    }

    EmbeddedObject* object(std::uint32_t id) {
        if (id == SIM_OBJECT_ID_USER || id == cfg.user.objectId)
            return &cfg.user;
        return aiObj(id);
    }
    // Object ids are handed out in increasing order and objects keep their order when one leaves,
    // so the list is sorted by id.
    EmbeddedObject* aiObj(std::uint32_t id) {
        const auto it = std::lower_bound(objects.begin(), objects.end(), id,
                                         [](const EmbeddedObject& o, std::uint32_t v) { return o.objectId < v; });
        return it != objects.end() && it->objectId == id ? &*it : nullptr;
    }

    void updateGround(EmbeddedObject& o) const {
        if (!o.user)
            o.onGround = o.altitudeFt - cfg.terrainElevationFt <= o.staticCgFt + 2.0;
    }

    void answer(Connection& c, const Request& r, const EmbeddedObject& o, std::uint32_t entry, std::uint32_t outOf) {
        const auto def = c.definitions.find(r.defineId);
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
        d.dataSize = static_cast<std::uint32_t>(msg.data.size());
        if (r.byType) {
            SimRecvObjectDataByType b;
            static_cast<SimRecvObjectData&>(b) = d;
            b.id = static_cast<std::uint32_t>(SimRecvId::SimObjectDataByType);
            b.size = static_cast<std::uint32_t>(sizeof(b) + msg.data.size());
            msg.body = b;
        } else {
            d.id = static_cast<std::uint32_t>(SimRecvId::SimObjectData);
            d.size = static_cast<std::uint32_t>(sizeof(d) + msg.data.size());
            msg.body = d;
        }
        c.inbox.push_back(std::move(msg));
    }

    // Answers one request now; false when its object is gone.
    bool serve(Connection& c, const Request& r) {
        if (!r.byType) {
            EmbeddedObject* o = object(r.objectId);
            if (!o)
                return false;
            answer(c, r, *o, 1, 1);
            return true;
        }
        std::vector<const EmbeddedObject*> found;
        auto fits = [&](const EmbeddedObject& o) {
            if (r.type != SimObjectType::All && o.type != r.type)
                return false;
            return distanceMeters(cfg.user.latitude, cfg.user.longitude, o.latitude, o.longitude) <= r.radius;
        };
        if (fits(cfg.user))
            found.push_back(&cfg.user);
        for (const auto& o : objects)
            if (fits(o))
                found.push_back(&o);
        const auto n = static_cast<std::uint32_t>(found.size());
        for (std::uint32_t i = 0; i < n; ++i)
            answer(c, r, *found[i], i + 1, n);
        return true;
    }

    void create(Connection& c, const Creation& cr) {
        const bool known = cfg.knownTitles.count(cr.title) != 0;
        if (!known || cr.tail.size() > kMaxTailNumber || refuse > 0) {
            if (known && cr.tail.size() <= kMaxTailNumber)
                --refuse;
            exceptionTo(c, SimException::CreateObjectFailed, cr.sendId, known ? 2 : 1);
            return;
        }
        const auto aiCount =
            std::count_if(objects.begin(), objects.end(), [](const EmbeddedObject& o) { return o.creator != 0; });
        if (static_cast<std::uint32_t>(aiCount) >= kMaxAiObjects) {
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
        o.pitchRad = cr.pos.pitch * std::numbers::pi / 180;
        o.bankRad = cr.pos.bank * std::numbers::pi / 180;
        o.headingRad = cr.pos.heading * std::numbers::pi / 180;
        o.trueAirspeedKt = cr.pos.airspeed;
        o.altitudeFt = cr.pos.onGround ? cfg.terrainElevationFt + o.staticCgFt : cr.pos.altitude;
        if (cr.pos.onGround)
            o.gear = 1;
        updateGround(o);
        objects.push_back(o);
        addRemoveToAll(SysEvent::ObjectAdded, o);
        SimRecvAssignedObjectId a;
        a.requestId = cr.requestId;
        a.objectId = o.objectId;
        c.inbox.push_back(makeMessage(a, SimRecvId::AssignedObjectId));
    }

    void eraseObject(std::uint32_t id) {
        auto it =
            std::find_if(objects.begin(), objects.end(), [&](const EmbeddedObject& o) { return o.objectId == id; });
        if (it == objects.end())
            return;
        const EmbeddedObject gone = *it;
        objects.erase(it);
        addRemoveToAll(SysEvent::ObjectRemoved, gone);
    }

    void moveUser(double ms) {
        EmbeddedObject& u = cfg.user;
        if (!cfg.flightRunning || u.groundSpeedKt <= 0)
            return;
        const double nm = u.groundSpeedKt * ms / 3600000.0;
        u.latitude += nm / 60 * std::cos(u.headingRad);
        const double c = std::max(0.01, std::cos(u.latitude * std::numbers::pi / 180));
        u.longitude += nm / 60 * std::sin(u.headingRad) / c;
    }

    // One simulator tick (one frame).
    void tick(double ms) {
        moveUser(ms);
        const bool second = timeMs >= nextSecondMs;
        if (second)
            nextSecondMs += 1000 * ((timeMs - nextSecondMs) / 1000 + 1);
        for (auto& [h, c] : connections) {
            if (c.dead)
                continue;
            for (const auto& cr : c.creations)
                create(c, cr);
            c.creations.clear();
            for (const auto& rm : c.removals) {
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
                    r.nextDueMs = timeMs + 1000;
                }
                it = keep ? std::next(it) : c.periodic.erase(it);
            }
            if (!framesPaused) {
                for (const auto& [id, s] : c.subscriptions) {
                    if (s != SysEvent::Frame)
                        continue;
                    SimRecvEventFrame f;
                    f.eventId = id;
                    f.frameRate = cfg.frameRate;
                    c.inbox.push_back(makeMessage(f, SimRecvId::EventFrame));
                }
            }
        }
        if (second) {
            if (!cfg.steppedTime)
                rereadScenario();
            sysEventToAll(SysEvent::OneSecond, 0);
            if (!cfg.stateFile.empty())
                writeState(cfg.stateFile);
        }
    }

    std::filesystem::file_time_type scenarioTime{};

    // Takes a changed scenario file's user aircraft, frame rate, terrain and titles.
    void rereadScenario() {
        if (cfg.scenarioFile.empty())
            return;
        std::error_code ec;
        const auto t = std::filesystem::last_write_time(cfg.scenarioFile, ec);
        if (ec || t == scenarioTime)
            return;
        scenarioTime = t;
        try {
            const EmbeddedSimConfig next = gf_loadSimScenario(cfg.scenarioFile);
            const std::uint32_t id = cfg.user.objectId;
            cfg.user = next.user;
            cfg.user.user = true;
            cfg.user.objectId = id;
            cfg.frameRate = next.frameRate;
            cfg.terrainElevationFt = next.terrainElevationFt;
            cfg.knownTitles = next.knownTitles;
            for (auto& o : objects)
                updateGround(o);
        } catch (const std::exception&) {
            // A half-written or broken file: the next change is read again.
        }
    }

    void advanceTo(std::uint64_t target) {
        int ticks = 0;
        while (nextTickMs <= static_cast<double>(target) + 1e-6) {
            const double interval = tickInterval();
            const std::uint64_t at = static_cast<std::uint64_t>(nextTickMs);
            const double ms = static_cast<double>(at - std::min(at, timeMs));
            timeMs = std::max(timeMs, at);
            tick(ms);
            nextTickMs += interval;
            if (++ticks > 1000)
                nextTickMs = static_cast<double>(target) + interval;  // after a long stall
        }
        timeMs = std::max(timeMs, target);
    }

    void pumpRealTime() {
        if (cfg.steppedTime)
            return;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realBase);
        advanceTo(realBaseSimMs + static_cast<std::uint64_t>(elapsed.count()));
    }

    void ensureConfigured() {
        if (configured)
            return;
        EmbeddedSimConfig c;
        try {
            c = gf_loadSimScenario(std::filesystem::current_path() / SIM_SCENARIO_FILE);
        } catch (const std::exception&) {
            c = gf_loadSimScenario({});
        }
        reset(c);
    }

    void reset(const EmbeddedSimConfig& c) {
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
            scenarioTime = cfg.scenarioFile.empty() ? std::filesystem::file_time_type{}
                                                    : std::filesystem::last_write_time(cfg.scenarioFile, ec);
        }
        timeMs = 0;
        nextTickMs = tickInterval();
        nextSecondMs = 1000;
        framesPaused = false;
        realBase = std::chrono::steady_clock::now();
        realBaseSimMs = 0;
        connections.clear();
        objects.clear();
        nextObjectId = kFirstAiObjectId;
        refuse = 0;
        failures.fill(0);
        log.clear();
    }

    void writeState(const std::filesystem::path& file) const {
        std::int64_t sod = 0, doy = 0, year = 0;
        simvars::zuluParts(ctx().zuluEpoch, sod, doy, year);
        std::string out =
            fmt::format("embedded simulator, time {:.1f} s, zulu {} day {} {:02}:{:02}:{:02}, {} fps, flight {}\n",
                        static_cast<double>(timeMs) / 1000, year, doy, sod / 3600, sod / 60 % 60, sod % 60,
                        cfg.frameRate, cfg.flightRunning ? "running" : "not running");
        auto line = [&](const EmbeddedObject& o) {
            const double deg = 180 / std::numbers::pi;
            out += fmt::format(
                "{:>6} {:<8} \"{}\" lat {:.6f} lon {:.6f} alt {:.0f} ft agl {:.0f} ft hdg {:.1f} pitch {:.1f} bank "
                "{:.1f} "
                "vs {:.1f} fps tas {:.0f} kt gs {:.0f} kt {} lights {:#x} gear {} flaps {} throttle {} spoilers {} "
                "engines {} "
                "freeze {}{}{} released {}{}\n",
                o.user ? std::string("user") : std::to_string(o.objectId), o.atcId, o.title, o.latitude, o.longitude,
                o.altitudeFt, o.altitudeFt - cfg.terrainElevationFt, o.headingRad * deg, o.pitchRad * deg,
                o.bankRad * deg, o.verticalSpeedFps, o.trueAirspeedKt, o.groundSpeedKt, o.onGround ? "ground" : "air",
                o.lightStates, o.gear, o.flaps, o.throttle, o.spoilers, o.enginesRunning ? "on" : "off",
                o.freezeLatLon ? "L" : "-", o.freezeAltitude ? "A" : "-", o.freezeAttitude ? "T" : "-", o.releaseCount,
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
            std::ofstream f(tmp, std::ios::trunc);
            if (!f)
                return;
            f << out;
        }
        std::error_code ec;
        std::filesystem::rename(tmp, file, ec);
    }
};

EmbeddedSim::EmbeddedSim() : impl_(std::make_unique<Impl>()) {}
EmbeddedSim::~EmbeddedSim() = default;

void EmbeddedSim::configure(const EmbeddedSimConfig& config) {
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
        c.inbox.push_back(makeMessage(SimRecvQuit{}, SimRecvId::Quit));
        c.dead = true;
    }
}

void EmbeddedSim::loadFlight(const EmbeddedObject& user) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    Impl& s = *impl_;
    const bool wasRunning = s.cfg.flightRunning;
    const std::uint32_t id = s.cfg.user.objectId;
    s.cfg.user = user;
    s.cfg.user.user = true;
    s.cfg.user.objectId = user.objectId ? user.objectId : id;
    s.cfg.flightRunning = true;
    if (wasRunning) {
        s.toSubscribers(SysEvent::FlightLoaded, [&](std::uint32_t id) {
            SimRecvEventFilename f;
            f.eventId = id;
            std::strncpy(f.fileName, s.cfg.flightFileName.c_str(), sizeof(f.fileName) - 1);
            return makeMessage(f, SimRecvId::EventFilename);
        });
    } else {
        s.sysEventToAll(SysEvent::Sim, 1);
    }
}

void EmbeddedSim::endFlight() {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.flightRunning = false;
    impl_->cfg.user.latitude = 0;
    impl_->cfg.user.longitude = 0;
    impl_->cfg.user.groundSpeedKt = 0;
    impl_->sysEventToAll(SysEvent::Sim, 0);
}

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
    impl_->cfg.frameRate = std::max(1.0f, frameRate);
}

void EmbeddedSim::pauseFrames(bool paused) {
    std::lock_guard lock(impl_->m);
    impl_->framesPaused = paused;
}

void EmbeddedSim::setTerrainElevation(double feet) {
    std::lock_guard lock(impl_->m);
    impl_->ensureConfigured();
    impl_->cfg.terrainElevationFt = feet;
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
        SimRecv r;
        r.id = id;
        r.size = sizeof(r);
        c.inbox.push_back(Message{Body{r}, {}});
    }
}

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
    impl_->eraseObject(objectId);
}

EmbeddedObject EmbeddedSim::user() const {
    std::lock_guard lock(impl_->m);
    return impl_->cfg.user;
}

std::vector<EmbeddedObject> EmbeddedSim::aiObjects() const {
    std::lock_guard lock(impl_->m);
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

bool EmbeddedSim::idle() const {
    std::lock_guard lock(impl_->m);
    if (impl_->dispatching != 0)
        return false;
    for (const auto& [h, c] : impl_->connections)
        if (!c.inbox.empty())
            return false;
    return true;
}

bool EmbeddedSim::flightRunning() const {
    std::lock_guard lock(impl_->m);
    return impl_->cfg.flightRunning;
}

void EmbeddedSim::writeStateFile(const std::filesystem::path& file) const {
    std::lock_guard lock(impl_->m);
    impl_->writeState(file);
}

// --- the interface ---

SimCode EmbeddedSim::open(SimHandle& handle, const char* name, std::uint32_t) {
    std::lock_guard lock(impl_->m);
    Impl& s = *impl_;
    s.ensureConfigured();
    SimCallRecord rec;
    rec.call = SimCall::Open;
    rec.text = name ? name : "";
    if (!s.cfg.running || s.failing(SimCall::Open)) {
        rec.result = SIM_FAIL;
        s.record(rec);
        return SIM_FAIL;
    }
    if (s.connections.empty() && !s.cfg.steppedTime) {
        s.realBase = std::chrono::steady_clock::now();
        s.realBaseSimMs = s.timeMs;
    }
    Connection c;
    c.handle = s.nextHandle++;
    c.name = rec.text;
    SimRecvOpen o;
    std::strncpy(o.applicationName, s.cfg.applicationName.c_str(), sizeof(o.applicationName) - 1);
    o.applicationVersionMajor = s.cfg.versionMajor;
    o.applicationVersionMinor = s.cfg.versionMinor;
    o.applicationBuildMajor = s.cfg.buildMajor;
    o.applicationBuildMinor = s.cfg.buildMinor;
    o.interfaceVersionMajor = s.cfg.versionMajor;
    c.inbox.push_back(makeMessage(o, SimRecvId::Open));
    handle = c.handle;
    rec.handle = c.handle;
    s.connections.emplace(c.handle, std::move(c));
    s.record(rec);
    return SIM_OK;
}

SimCode EmbeddedSim::close(SimHandle handle) {
    std::lock_guard lock(impl_->m);
    SimCallRecord rec;
    rec.handle = handle;
    rec.call = SimCall::Close;
    auto it = impl_->connections.find(handle);
    if (it == impl_->connections.end() || impl_->failing(SimCall::Close)) {
        rec.result = SIM_FAIL;
        impl_->record(rec);
        return SIM_FAIL;
    }
    impl_->connections.erase(it);
    // The AI objects a client created leave the simulator with its connection.
    std::vector<std::uint32_t> gone;
    for (const auto& o : impl_->objects)
        if (o.creator == handle)
            gone.push_back(o.objectId);
    for (const auto id : gone)
        impl_->eraseObject(id);
    impl_->record(rec);
    return SIM_OK;
}

SimCode EmbeddedSim::callDispatch(SimHandle handle, SimDispatchProc proc, void* context) {
    std::size_t waiting = 0;
    {
        std::lock_guard lock(impl_->m);
        impl_->pumpRealTime();
        auto it = impl_->connections.find(handle);
        if (it == impl_->connections.end())
            return SIM_FAIL;
        waiting = it->second.inbox.size();
        if (waiting == 0)
            return it->second.dead ? SIM_FAIL : SIM_OK;
    }
    // Messages are handed over one at a time without the lock, so that the handlers can make
    // requests; a handler's exception leaves the rest waiting.
    for (std::size_t i = 0; i < waiting; ++i) {
        Message msg;
        {
            std::lock_guard lock(impl_->m);
            auto it = impl_->connections.find(handle);
            if (it == impl_->connections.end() || it->second.inbox.empty())
                break;
            msg = std::move(it->second.inbox.front());
            it->second.inbox.pop_front();
            ++impl_->dispatching;
        }
        struct Done {
            Impl& s;
            ~Done() {
                std::lock_guard lock(s.m);
                --s.dispatching;
            }
        } done{*impl_};
        std::visit(
            [&](auto& body) {
                using T = std::decay_t<decltype(body)>;
                if constexpr (std::is_base_of_v<SimRecvObjectData, T>) {
                    body.data = msg.data.data();
                    body.dataSize = static_cast<std::uint32_t>(msg.data.size());
                }
                if (proc)
                    proc(&body, body.size, context);
            },
            msg.body);
    }
    return SIM_OK;
}

SimCode EmbeddedSim::subscribeToSystemEvent(SimHandle handle, std::uint32_t eventId, const char* name) {
    return impl_->clientCall(handle, {SimCall::SubscribeToSystemEvent, eventId, 0, 0, textOf(name)},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 const auto ev = findSysEvent(rec.text);
                                 if (!ev)
                                     return s.exceptionTo(c, SimException::NameUnrecognized, rec.sendId, 2);
                                 c.subscriptions[eventId] = *ev;
                                 if (*ev == SysEvent::Sim) {
                                     SimRecvEvent e;
                                     e.eventId = eventId;
                                     e.data = s.cfg.flightRunning ? 1 : 0;
                                     c.inbox.push_back(makeMessage(e, SimRecvId::Event));
                                 }
                             });
}

SimCode EmbeddedSim::unsubscribeFromSystemEvent(SimHandle handle, std::uint32_t eventId) {
    return impl_->clientCall(handle, {SimCall::UnsubscribeFromSystemEvent, eventId},
                             [&](Impl&, Connection& c, const SimCallRecord&) { c.subscriptions.erase(eventId); });
}

SimCode EmbeddedSim::addToDataDefinition(SimHandle handle, std::uint32_t defineId, const char* datumName,
                                         const char* unitsName, SimDataType type) {
    const std::string variable = textOf(datumName), unit = textOf(unitsName);
    return impl_->clientCall(
        handle, {SimCall::AddToDataDefinition, defineId, static_cast<std::uint32_t>(type), 0, variable + "|" + unit},
        [&](Impl& s, Connection& c, const SimCallRecord& rec) {
            const auto var = simvars::findVar(variable);
            const auto u = simvars::findUnit(unit);
            if (!var || !u || !simvars::isSupportedType(type))
                return s.exceptionTo(c, SimException::NameUnrecognized, rec.sendId, !var ? 2 : !u ? 3 : 4);
            c.definitions[defineId].push_back({*var, *u, type});
        });
}

SimCode EmbeddedSim::clearDataDefinition(SimHandle handle, std::uint32_t defineId) {
    return impl_->clientCall(handle, {SimCall::ClearDataDefinition, defineId},
                             [&](Impl&, Connection& c, const SimCallRecord&) { c.definitions.erase(defineId); });
}

SimCode EmbeddedSim::mapClientEventToSimEvent(SimHandle handle, std::uint32_t eventId, const char* eventName) {
    return impl_->clientCall(handle, {SimCall::MapClientEventToSimEvent, eventId, 0, 0, textOf(eventName)},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 std::string up = rec.text;
                                 for (auto& ch : up)
                                     ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                                 if (std::find(kClientEvents.begin(), kClientEvents.end(), up) == kClientEvents.end())
                                     return s.exceptionTo(c, SimException::NameUnrecognized, rec.sendId, 2);
                                 c.clientEvents[eventId] = up;
                             });
}

SimCode EmbeddedSim::addClientEventToNotificationGroup(SimHandle handle, std::uint32_t groupId, std::uint32_t eventId,
                                                       bool maskable) {
    return impl_->clientCall(handle, {SimCall::AddClientEventToNotificationGroup, groupId, eventId, maskable ? 1u : 0u},
                             [&](Impl&, Connection& c, const SimCallRecord&) { c.groups[groupId].push_back(eventId); });
}

SimCode EmbeddedSim::setNotificationGroupPriority(SimHandle handle, std::uint32_t groupId, std::uint32_t priority) {
    return impl_->clientCall(handle, {SimCall::SetNotificationGroupPriority, groupId, priority},
                             [&](Impl&, Connection& c, const SimCallRecord&) { c.groupPriority[groupId] = priority; });
}

SimCode EmbeddedSim::requestDataOnSimObject(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                            std::uint32_t objectId, SimPeriod period) {
    return impl_->clientCall(handle,
                             {SimCall::RequestDataOnSimObject, requestId, defineId, objectId,
                              std::to_string(static_cast<std::uint32_t>(period))},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 if (!c.definitions.count(defineId))
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 2);
                                 if (!s.object(objectId))
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 3);
                                 const Request r{.requestId = requestId,
                                                 .defineId = defineId,
                                                 .objectId = objectId,
                                                 .period = period,
                                                 .sendId = rec.sendId};
                                 c.periodic.erase(requestId);
                                 if (period == SimPeriod::Once)
                                     c.once.push_back(r);
                                 else if (period != SimPeriod::Never)
                                     c.periodic[requestId] = r;
                             });
}

SimCode EmbeddedSim::requestDataOnSimObjectType(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                                std::uint32_t radiusMeters, SimObjectType type) {
    return impl_->clientCall(handle, {SimCall::RequestDataOnSimObjectType, requestId, defineId, radiusMeters},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 if (radiusMeters > kMaxRadiusMeters)
                                     return s.exceptionTo(c, SimException::OutOfBounds, rec.sendId, 3);
                                 if (!c.definitions.count(defineId))
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 2);
                                 c.once.push_back({.requestId = requestId,
                                                   .defineId = defineId,
                                                   .byType = true,
                                                   .radius = radiusMeters,
                                                   .type = type,
                                                   .sendId = rec.sendId});
                             });
}

SimCode EmbeddedSim::setDataOnSimObject(SimHandle handle, std::uint32_t defineId, std::uint32_t objectId,
                                        std::uint32_t arrayCount, std::uint32_t unitSize, const void* data) {
    return impl_->clientCall(
        handle, {SimCall::SetDataOnSimObject, defineId, objectId, unitSize},
        [&](Impl& s, Connection& c, const SimCallRecord& rec) {
            const auto def = c.definitions.find(defineId);
            EmbeddedObject* o = s.object(objectId);
            if (def == c.definitions.end() || !o)
                return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, def == c.definitions.end() ? 1 : 2);
            if (arrayCount > 1 || !data ||
                !simvars::unpackBlock(def->second, static_cast<const std::byte*>(data), unitSize, *o))
                return s.exceptionTo(c, SimException::InvalidDataSize, rec.sendId, 5);
            s.updateGround(*o);
        });
}

SimCode EmbeddedSim::transmitClientEvent(SimHandle handle, std::uint32_t objectId, std::uint32_t eventId,
                                         std::uint32_t data, std::uint32_t groupId) {
    return impl_->clientCall(handle, {SimCall::TransmitClientEvent, objectId, eventId, data, std::to_string(groupId)},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 const auto ev = c.clientEvents.find(eventId);
                                 EmbeddedObject* o = s.object(objectId);
                                 if (ev == c.clientEvents.end() || !o)
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId,
                                                          ev == c.clientEvents.end() ? 2 : 1);
                                 applyClientEvent(*o, ev->second, data);
                             });
}

SimCode EmbeddedSim::aiCreateNonAtcAircraft(SimHandle handle, const char* title, const char* tailNumber,
                                            const SimInitPosition& initPos, std::uint32_t requestId) {
    const std::string t = textOf(title), tail = textOf(tailNumber);
    return impl_->clientCall(handle, {SimCall::AICreateNonATCAircraft, requestId, 0, 0, t + "|" + tail},
                             [&](Impl&, Connection& c, const SimCallRecord& rec) {
                                 c.creations.push_back({requestId, rec.sendId, t, tail, initPos});
                             });
}

SimCode EmbeddedSim::aiRemoveObject(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId) {
    return impl_->clientCall(handle, {SimCall::AIRemoveObject, objectId, requestId},
                             [&](Impl&, Connection& c, const SimCallRecord& rec) {
                                 c.removals.push_back({objectId, rec.sendId});
                             });
}

SimCode EmbeddedSim::aiReleaseControl(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId) {
    return impl_->clientCall(handle, {SimCall::AIReleaseControl, objectId, requestId},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 EmbeddedObject* o = s.aiObj(objectId);
                                 if (!o)
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 1);
                                 ++o->releaseCount;
                             });
}

SimCode EmbeddedSim::aiSetAircraftFlightPlan(SimHandle handle, std::uint32_t objectId, const char* path,
                                             std::uint32_t requestId) {
    return impl_->clientCall(handle, {SimCall::AISetAircraftFlightPlan, objectId, requestId, 0, textOf(path)},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 EmbeddedObject* o = s.aiObj(objectId);
                                 if (!o)
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 1);
                                 std::filesystem::path file(rec.text);
                                 if (file.extension() != ".pln" && file.extension() != ".PLN")
                                     file += ".pln";
                                 pugi::xml_document doc;
                                 const auto plan =
                                     doc.load_file(file.c_str())
                                         ? doc.select_node("/SimBase.Document/FlightPlan.FlightPlan").node()
                                         : pugi::xml_node();
                                 if (!plan)
                                     return s.exceptionTo(c, SimException::LoadFlightplanFailed, rec.sendId, 2);
                                 o->flightPlanType = plan.child_value("FPType");
                                 o->departure = plan.child_value("DepartureID");
                                 o->destination = plan.child_value("DestinationID");
                             });
}

SimCode EmbeddedSim::getLastSentPacketId(SimHandle handle, std::uint32_t& sendId) {
    return impl_->clientCall(
        handle, {SimCall::GetLastSentPacketId},
        [&](Impl& s, Connection& c, const SimCallRecord&) {
            sendId = c.packet;
            if (s.cfg.recordCalls)
                s.log.back().a = sendId;
        },
        false);
}

EmbeddedSim& gf_embeddedSim() {
    static EmbeddedSim sim;
    return sim;
}

std::set<std::string> gf_scanSimTitles(const std::filesystem::path& folder) {
    std::set<std::string> titles;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return titles;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        for (auto& ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name != "aircraft.cfg" || !it->is_regular_file(ec))
            continue;
        std::ifstream in(it->path());
        std::string line;
        bool fltsim = false;
        while (std::getline(in, line)) {
            std::string t = trim(line);
            if (t.empty() || t[0] == ';' || t.starts_with("//"))
                continue;
            if (t[0] == '[') {
                std::string sec = t;
                for (auto& ch : sec)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                fltsim = sec.starts_with("[fltsim.");
                continue;
            }
            const auto eq = t.find('=');
            if (!fltsim || eq == std::string::npos)
                continue;
            std::string key = trim(std::string_view(t).substr(0, eq));
            for (auto& ch : key)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (key != "title")
                continue;
            std::string value = trim(std::string_view(t).substr(eq + 1));
            if (!value.empty() && value[0] == '"') {
                const auto end = value.find('"', 1);
                value = value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            } else if (const auto semi = value.find(';'); semi != std::string::npos) {
                value = trim(std::string_view(value).substr(0, semi));
            }
            if (!value.empty())
                titles.insert(value);
        }
    }
    return titles;
}

}  // namespace zeb
