#pragma once
// The embedded simulator's state behind its lock, shared by its own files only: the messages
// waiting for each connection, what each connection registered and asked for, the objects, the
// call log. embedded_sim.cpp holds the object model and the tick, embedded_sim_calls.cpp the
// client calls, sim_scenario.cpp the scenario and the aircraft.cfg titles. Every member function
// runs with m held.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/sim/embedded_sim.h"
#include "platform/sim/sim_variables.h"

namespace zeb::embedded {

inline constexpr std::uint32_t maxAiObjects = 1000;
inline constexpr std::uint32_t maxRadiusMeters = 200000;
inline constexpr std::size_t maxTailNumber = 12;
inline constexpr std::uint32_t firstAiObjectId = 200;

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

// A client event the simulator knows, and what it does to the object it is sent to.
struct ClientEventKind {
    std::string_view name;
    void (*apply)(EmbeddedObject& object, std::uint32_t data);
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
    std::set<std::uint32_t> eventsOff;  // subscriptions whose notifications are turned off
    bool wakePending = false;           // a wake of the client's wait that no wait has taken yet
    bool wakeInHand = false;            // a wait ended with a wake; cleared when the client waits again
    std::map<std::uint32_t, std::vector<simvars::Datum>> definitions;
    std::map<std::uint32_t, const ClientEventKind*> clientEvents;
    std::map<std::uint32_t, std::vector<std::uint32_t>> groups;
    std::map<std::uint32_t, std::uint32_t> groupPriority;
    std::map<std::uint32_t, Request> periodic;  // by request id
    std::vector<Request> once;                  // answered at the next tick
    std::vector<Creation> creations;
    std::vector<Removal> removals;
};

}  // namespace zeb::embedded

namespace zeb {

struct EmbeddedSim::Impl {
    using Connection = embedded::Connection;
    using Creation = embedded::Creation;
    using Request = embedded::Request;
    using SysEvent = embedded::SysEvent;

    mutable std::mutex m;
    // Notified whenever a message goes into an inbox, a client's wait is woken and the simulator
    // starts anew.
    std::condition_variable_any posted;
    bool configured = false;
    EmbeddedSimConfig cfg;
    std::uint64_t timeMs = 0;
    double nextTickMs = 0;
    std::uint64_t nextSecondMs = 1000;
    bool framesPaused = false;
    std::chrono::steady_clock::time_point realBase;
    std::uint64_t realBaseSimMs = 0;
    std::filesystem::file_time_type scenarioTime{};
    std::map<SimHandle, Connection> connections;
    SimHandle nextHandle = 1;
    std::vector<EmbeddedObject> objects;  // AI objects and the simulator's own, by creation
    std::uint32_t nextObjectId = embedded::firstAiObjectId;
    int refuse = 0;
    int dispatching = 0;  // messages handed to a dispatch procedure that has not returned yet
    std::uint64_t dispatchCalls = 0;
    std::array<int, static_cast<std::size_t>(SimCall::Count)> failures{};
    std::vector<SimCallRecord> log;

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

    // True (and one failure used up) when the call is told to fail.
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

    // One call of a client (embedded_sim_calls.cpp), under the simulator's lock: recorded;
    // refused (SIM_FAIL) when the connection is closed or the call is told to fail; else given
    // its packet id and carried out by fn. What the simulator objects to comes back later as an
    // exception message: the call itself succeeds, as the real one does.
    template <typename Fn>
    SimCode clientCall(SimHandle h, SimCallRecord rec, Fn&& fn, bool sendsPacket = true);

    // Puts the message that make builds for a subscription id into the inbox of every open
    // connection, once for each of its subscriptions to the event.
    template <typename Make>
    void toSubscribers(SysEvent ev, Make make) {
        for (auto& [h, c] : connections) {
            if (c.dead)
                continue;
            for (const auto& [id, s] : c.subscriptions)
                if (s == ev && !c.eventsOff.contains(id))
                    post(c, make(id));
        }
    }

    // Puts a message into the connection's inbox and wakes a client waiting for it.
    void post(Connection& c, embedded::Message msg) {
        c.inbox.push_back(std::move(msg));
        posted.notify_all();
    }
    void exceptionTo(Connection& c, SimException code, std::uint32_t sendId, std::uint32_t index);
    void sysEventToAll(SysEvent ev, std::uint32_t data);
    void addRemoveToAll(SysEvent ev, const EmbeddedObject& o);

    // The user aircraft (by SIM_OBJECT_ID_USER or its own id) or an AI object; nullptr if none.
    EmbeddedObject* object(std::uint32_t id);
    EmbeddedObject* aiObj(std::uint32_t id);
    void updateGround(EmbeddedObject& o) const;
    void eraseObject(std::uint32_t id);

    // The data block of one object for one request into the connection's inbox.
    void answer(Connection& c, const Request& r, const EmbeddedObject& o, std::uint32_t entry, std::uint32_t outOf);
    // Answers one request now; false when its object is gone.
    bool serve(Connection& c, const Request& r);
    void create(Connection& c, const Creation& cr);
    void moveUser(double ms);
    // One simulator tick (one frame).
    void tick(double ms);
    // Takes a changed scenario file's user aircraft, frame rate, terrain and titles.
    void rereadScenario();
    void advanceTo(std::uint64_t target);
    // In real-time mode, brings the simulator up to the steady clock.
    void pumpRealTime();
    // The simulator time of the next tick that has work: the next tick while a connection has
    // frame work (a Frame event that is on, a per-frame request, a request, creation or removal
    // waiting for the tick); else the first tick at or after the next simulator second or the
    // next once-a-second request, whichever comes first. The ticks between have nothing to post
    // and run when time is brought up to date.
    double nextBusyTickMs() const;
    // In real-time mode, the moment of the steady clock at which the next tick with work is due
    // (rounded up to the millisecond that pumpRealTime reaches it in); the time point's maximum
    // otherwise.
    std::chrono::steady_clock::time_point nextTickDue() const;
    void ensureConfigured();
    void reset(const EmbeddedSimConfig& c);
    void writeState(const std::filesystem::path& file) const;
};

}  // namespace zeb
