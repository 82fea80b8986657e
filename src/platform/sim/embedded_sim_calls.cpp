// The client calls of the embedded simulator: every call of the simulator interface, recorded,
// refused on a closed connection, and carried out on the state or answered later through dispatch.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "platform/sim/embedded_sim.h"
#include "platform/sim/embedded_sim_state.h"
#include "platform/sim/sim_variables.h"

namespace zeb {

using namespace embedded;

namespace {

// Answers a client's simulator calls under the one lock of the shared state. Opening makes a
// connection with its own inbox. Requests that go through clientCall change the connection or an
// object at once, or queue work for a later tick. What the simulator objects to is posted to the
// inbox as an exception naming the packet and the argument, counted from 0 with the handle. A
// client collects its messages with callDispatch, after waitForMessage if it wants to sleep until
// there is something. Ids for definitions, events and requests belong to one connection, so they
// must be registered there before a later call uses them.
std::optional<SysEvent> findSysEvent(std::string_view name) {
    std::string l(name);
    // Only the lower-cased copy is compared, so "1Sec" and "1SEC" both give OneSecond. The cast to
    // unsigned char is needed because tolower is undefined for a negative char.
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
    // An unknown name is no failure here; subscribeToSystemEvent turns the empty result into a
    // NameUnrecognized exception.
    return std::nullopt;
}

// A text argument of a call; a null pointer is the empty text.
std::string textOf(const char* text) {
    return text ? text : "";
}

// Any nonzero value switches the light on, and the other lights keep their state: with states 0101
// and bit 0100, on = 0 leaves 0001.
void lf_setLight(EmbeddedObject& o, std::int64_t bit, std::uint32_t on) {
    o.lightStates = on ? (o.lightStates | bit) : (o.lightStates & ~bit);
}

// The mask ALL_LIGHTS_TOGGLE flips with an exclusive or. Each light is inverted on its own, so
// with only the navigation light on, a toggle puts that one out and lights the other six.
constexpr std::int64_t allLights = SIM_LIGHT_NAV | SIM_LIGHT_BEACON | SIM_LIGHT_LANDING | SIM_LIGHT_TAXI |
                                   SIM_LIGHT_STROBE | SIM_LIGHT_LOGO | SIM_LIGHT_CABIN;

using O = EmbeddedObject;
using D = std::uint32_t;

// The client events the simulator knows, and what each does to the object it is sent to.
constexpr std::array<ClientEventKind, 17> clientEventTable{{
    {"BEACON_LIGHTS_SET", [](O& o, D d) { lf_setLight(o, SIM_LIGHT_BEACON, d); }},
    {"NAV_LIGHTS_SET", [](O& o, D d) { lf_setLight(o, SIM_LIGHT_NAV, d); }},
    {"TAXI_LIGHTS_SET", [](O& o, D d) { lf_setLight(o, SIM_LIGHT_TAXI, d); }},
    {"STROBES_SET", [](O& o, D d) { lf_setLight(o, SIM_LIGHT_STROBE, d); }},
    {"LANDING_LIGHTS_SET", [](O& o, D d) { lf_setLight(o, SIM_LIGHT_LANDING, d); }},
    {"CABIN_LIGHTS_SET", [](O& o, D d) { lf_setLight(o, SIM_LIGHT_CABIN, d); }},
    {"LOGO_LIGHTS_SET", [](O& o, D d) { lf_setLight(o, SIM_LIGHT_LOGO, d); }},
    {"ALL_LIGHTS_TOGGLE", [](O& o, D) { o.lightStates ^= allLights; }},
    {"FREEZE_LATITUDE_LONGITUDE_SET", [](O& o, D d) { o.freezeLatLon = d != 0; }},
    {"FREEZE_ALTITUDE_SET", [](O& o, D d) { o.freezeAltitude = d != 0; }},
    {"FREEZE_ATTITUDE_SET", [](O& o, D d) { o.freezeAttitude = d != 0; }},
    {"FLAPS_SET", [](O& o, D d) { o.flaps = d; }},
    {"SPOILERS_SET", [](O& o, D d) { o.spoilers = d; }},
    {"GEAR_SET", [](O& o, D d) { o.gear = d; }},
    {"ENGINE_AUTO_START", [](O& o, D) { o.enginesRunning = true; }},
    {"ENGINE_AUTO_SHUTDOWN", [](O& o, D) { o.enginesRunning = false; }},
    {"THROTTLE_SET", [](O& o, D d) { o.throttle = d; }},
}};

// The client event of a name, in any case; nullptr for a name the simulator does not know.
const ClientEventKind* lf_findClientEvent(std::string_view name) {
    // Only the name asked for is upper-cased, so table entries must be written in capitals or they
    // can never match. The sizes are compared first because this form of std::equal assumes that
    // the second range is at least as long as the first.
    const auto it = std::find_if(clientEventTable.begin(), clientEventTable.end(), [&](const ClientEventKind& k) {
        return k.name.size() == name.size() && std::equal(name.begin(), name.end(), k.name.begin(), [](char a, char b) {
                   return std::toupper(static_cast<unsigned char>(a)) == b;
               });
    });
    // The pointer leads into the constant table, which lives as long as the program, so a
    // connection may keep it in clientEvents.
    return it != clientEventTable.end() ? &*it : nullptr;
}

}  // namespace

// The common path of the client requests. fn runs with the lock held, so it must not call a public
// method of the simulator, which would lock the same non-recursive mutex again. It also runs
// before clientCall returns, which is why the callers' lambdas may capture their arguments by
// reference.
template <typename Fn>
SimCode EmbeddedSim::Impl::clientCall(SimHandle h, SimCallRecord rec, Fn&& fn, bool sendsPacket) {
    std::lock_guard lock(m);
    rec.handle = h;
    Connection* c = live(h);
    // The connection is tested first, so a call on a closed or dead connection does not use up a
    // failure planned for that call.
    if (!c || failing(rec.call)) {
        rec.result = SIM_FAIL;
        record(rec);
        return SIM_FAIL;
    }
    // Counting up before use makes 1 the first packet id of a connection. A refused call never
    // gets here and takes no id.
    if (sendsPacket)
        rec.sendId = ++c->packet;
    // Recorded before fn runs, so the log entry already carries the packet id and
    // getLastSentPacketId can still amend it as the last entry.
    record(rec);
    fn(*this, *c, rec);
    return SIM_OK;
}

// The handle is written only on success; a refused open leaves the caller's variable as it was.
SimCode EmbeddedSim::open(SimHandle& handle, const char* name, std::uint32_t) {
    std::lock_guard lock(impl_->m);
    Impl& s = *impl_;
    s.ensureConfigured();
    SimCallRecord rec;
    rec.call = SimCall::Open;
    rec.name = textOf(name);
    if (!s.cfg.running || s.failing(SimCall::Open)) {
        rec.result = SIM_FAIL;
        s.record(rec);
        return SIM_FAIL;
    }
    // The first connection in real time ties the present moment of the steady clock to the present
    // simulator time. Without this, the time that passed with no client connected would count as
    // simulator time. Later connections must not move the base while others are running on it.
    if (s.connections.empty() && !s.cfg.steppedTime) {
        s.realBase = std::chrono::steady_clock::now();
        s.realBaseSimMs = s.timeMs;
    }
    Connection c;
    c.handle = s.nextHandle++;
    c.name = rec.name;
    SimRecvOpen o;
    // A name longer than the field is cut, and the last byte of the field is left alone.
    std::strncpy(o.applicationName, s.cfg.applicationName.c_str(), sizeof(o.applicationName) - 1);
    o.applicationVersionMajor = s.cfg.versionMajor;
    o.applicationVersionMinor = s.cfg.versionMinor;
    o.applicationBuildMajor = s.cfg.buildMajor;
    o.applicationBuildMinor = s.cfg.buildMinor;
    o.interfaceVersionMajor = s.cfg.versionMajor;
    // Posted while the connection is still a local object; the inbox moves into the map with it.
    // The Open message is therefore the first one the client receives.
    s.post(c, makeMessage(o, SimRecvId::Open));
    handle = c.handle;
    rec.handle = c.handle;
    s.connections.emplace(c.handle, std::move(c));
    s.record(rec);
    return SIM_OK;
}

// Looks the handle up directly instead of through live, so a connection whose simulator has quit
// can still be closed. Requests, creations and removals still queued disappear with the
// connection.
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
    // The ids are gathered first so that the loop does not walk the objects while eraseObject
    // changes them.
    for (const auto& o : impl_->objects)
        if (o.creator == handle)
            gone.push_back(o.objectId);
    for (const auto id : gone)
        impl_->eraseObject(id);
    impl_->record(rec);
    return SIM_OK;
}

// Hands over the messages that were waiting when the call began. What a handler's own requests add
// is left for the next call, so a handler that keeps asking for data cannot hold the client in
// here forever.
SimCode EmbeddedSim::callDispatch(SimHandle handle, SimDispatchProc proc, void* context) {
    std::size_t waiting = 0;
    {
        std::lock_guard lock(impl_->m);
        ++impl_->dispatchCalls;
        // Time is brought up to date before the inbox is counted, so the messages of ticks that
        // have just come due are delivered in this same call.
        impl_->pumpRealTime();
        auto it = impl_->connections.find(handle);
        if (it == impl_->connections.end())
            return SIM_FAIL;
        // A silent simulator reports success but keeps its messages in the inbox.
        if (impl_->cfg.silent)
            return SIM_OK;
        waiting = it->second.inbox.size();
        // A dead connection fails only once its inbox is empty, so messages posted before, such as
        // a last notice, still reach the client.
        if (waiting == 0)
            return it->second.dead ? SIM_FAIL : SIM_OK;
    }
    // Messages are handed over one at a time without the lock, so that the handlers can make
    // requests; a handler's exception leaves the rest waiting.
    for (std::size_t i = 0; i < waiting; ++i) {
        Message msg;
        {
            std::lock_guard lock(impl_->m);
            // Looked up anew for each message: while the lock was free, a handler may have closed
            // the connection or emptied the inbox with a nested dispatch. An iterator kept from
            // the last round could be invalid.
            auto it = impl_->connections.find(handle);
            if (it == impl_->connections.end() || it->second.inbox.empty())
                break;
            // Moved out of the inbox, so the message stays valid for the handler even if that
            // handler closes the connection.
            msg = std::move(it->second.inbox.front());
            it->second.inbox.pop_front();
            ++impl_->dispatching;
        }
        // Lowers the count on the way out of each round, also when the handler throws. The
        // destructor takes the lock itself, which works only because the block that popped the
        // message has already released it.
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
                // The pointer is set only now, when the message has reached its final place. It
                // leads into msg, which ends with this round, so a handler that needs the data
                // later must copy it.
                if constexpr (std::is_base_of_v<SimRecvObjectData, T>) {
                    body.data = msg.data.data();
                    body.dataSize = static_cast<std::uint32_t>(msg.data.size());
                }
                // Without a procedure the messages are still taken out of the inbox, and so are
                // dropped.
                if (proc)
                    proc(&body, body.size, context);
            },
            msg.body);
    }
    return SIM_OK;
}

// When several reasons to return hold at once, a message goes before a wake, a wake before a stop
// and a stop before the timeout. A timeout of zero makes this a single test without sleeping. An
// unknown handle is not refused: the wait runs until the stop or the timeout.
SimWait EmbeddedSim::waitForMessage(SimHandle handle, std::chrono::milliseconds timeout, std::stop_token stop) {
    std::unique_lock lock(impl_->m);
    Impl& s = *impl_;
    if (!s.cfg.signalsMessages)
        return SimWait::Unsupported;
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Looked up at every test: a configure or a close may drop the connection during the wait.
    auto conn = [&]() -> Connection* {
        const auto it = s.connections.find(handle);
        return it != s.connections.end() ? &it->second : nullptr;
    };
    // A silent simulator's messages do not count, since callDispatch would not hand them over and
    // the client would return here at once, again and again.
    auto waiting = [&] {
        const Connection* c = conn();
        return c && !c->inbox.empty() && !s.cfg.silent;
    };
    auto woken = [&] {
        const Connection* c = conn();
        return c && c->wakePending;
    };
    // A wake is taken by the wait that ends while it is pending, whatever ended it; a client
    // that stops does not act on it.
    auto done = [&](SimWait result) {
        if (Connection* c = conn(); c && c->wakePending) {
            c->wakePending = false;
            c->wakeInHand = result != SimWait::Stopped;
        }
        return result;
    };
    if (Connection* c = conn())
        c->wakeInHand = false;
    for (;;) {
        // In real time the simulator's next tick with work comes while the client waits.
        s.pumpRealTime();
        if (waiting())
            return done(SimWait::Message);
        if (woken())
            return done(SimWait::Woken);
        if (stop.stop_requested())
            return done(SimWait::Stopped);
        if (std::chrono::steady_clock::now() >= end)
            return done(SimWait::Timeout);
        // Sleeps no longer than to the next tick with work, because no other thread need be there
        // to run it. With 500 ms left and a tick due in 16 ms, the wait ends after 16 ms, the loop
        // runs the tick and tests again. The lock is released during the sleep, so other calls can
        // post. The result is not needed, as the loop repeats every test.
        s.posted.wait_until(lock, stop, std::min(end, s.nextTickDue()), [&] { return waiting() || woken(); });
    }
}

// The wake is a flag, not just a notification: sent while nobody waits, it ends the next wait at
// once. Several wakes before that wait count as one.
SimCode EmbeddedSim::wakeWait(SimHandle handle) {
    std::lock_guard lock(impl_->m);
    const auto it = impl_->connections.find(handle);
    if (it == impl_->connections.end())
        return SIM_FAIL;
    it->second.wakePending = true;
    // All connections share one condition variable, so every waiter is notified and those not
    // concerned go back to sleep.
    impl_->posted.notify_all();
    return SIM_OK;
}

SimCode EmbeddedSim::subscribeToSystemEvent(SimHandle handle, std::uint32_t eventId, const char* name) {
    return impl_->clientCall(handle,
                             {.call = SimCall::SubscribeToSystemEvent, .eventId = eventId, .name = textOf(name)},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 const auto ev = findSysEvent(rec.name);
                                 if (!ev)
                                     return s.exceptionTo(c, SimException::NameUnrecognized, rec.sendId, 2);
                                 // Subscribing again with the same id replaces the earlier event,
                                 // and the next line turns notifications back on if they had been
                                 // switched off for that id.
                                 c.subscriptions[eventId] = *ev;
                                 c.eventsOff.erase(eventId);
                                 // The state of the flight is sent at once, so a new subscriber
                                 // need not wait for the next event to learn it.
                                 if (*ev == SysEvent::Sim) {
                                     SimRecvEvent e;
                                     e.eventId = eventId;
                                     e.data = s.cfg.flightRunning ? 1 : 0;
                                     s.post(c, makeMessage(e, SimRecvId::Event));
                                 }
                             });
}

SimCode EmbeddedSim::unsubscribeFromSystemEvent(SimHandle handle, std::uint32_t eventId) {
    // An id without a subscription is passed over without an exception.
    return impl_->clientCall(handle, {.call = SimCall::UnsubscribeFromSystemEvent, .eventId = eventId},
                             [&](Impl&, Connection& c, const SimCallRecord&) {
                                 c.subscriptions.erase(eventId);
                                 c.eventsOff.erase(eventId);
                             });
}

SimCode EmbeddedSim::setSystemEventState(SimHandle handle, std::uint32_t eventId, SimEventState state) {
    return impl_->clientCall(handle, {.call = SimCall::SetSystemEventState, .eventId = eventId, .eventState = state},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 // Switching off keeps the subscription and only marks its id,
                                 // which toSubscribers then skips. The id must therefore be
                                 // subscribed first.
                                 if (!c.subscriptions.contains(eventId))
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 1);
                                 if (state == SimEventState::Off)
                                     c.eventsOff.insert(eventId);
                                 else
                                     c.eventsOff.erase(eventId);
                             });
}

SimCode EmbeddedSim::addToDataDefinition(SimHandle handle, std::uint32_t defineId, const char* datumName,
                                         const char* unitsName, SimDataType type) {
    const std::string variable = textOf(datumName), unit = textOf(unitsName);
    return impl_->clientCall(
        handle,
        {.call = SimCall::AddToDataDefinition, .defineId = defineId, .dataType = type, .name = variable, .unit = unit},
        [&](Impl& s, Connection& c, const SimCallRecord& rec) {
            const auto var = simvars::findVar(variable);
            const auto u = simvars::findUnit(unit);
            // The exception names the first argument at fault: with both the variable and the unit
            // unknown it is 2, the variable. A refused datum is not added, and the data added
            // before it stay in the definition.
            if (!var || !u || !simvars::isSupportedType(type))
                return s.exceptionTo(c, SimException::NameUnrecognized, rec.sendId, !var ? 2 : !u ? 3 : 4);
            // The first datum creates the definition. Data are kept in the order of the calls and
            // duplicates are kept too, so the client's data block has to follow that same order.
            c.definitions[defineId].push_back({*var, *u, type});
        });
}

SimCode EmbeddedSim::clearDataDefinition(SimHandle handle, std::uint32_t defineId) {
    // Stored requests hold only the definition's id, not a copy of its data. Building a new
    // definition under an id starts with this call, since adding alone would append to the old
    // one.
    return impl_->clientCall(handle, {.call = SimCall::ClearDataDefinition, .defineId = defineId},
                             [&](Impl&, Connection& c, const SimCallRecord&) { c.definitions.erase(defineId); });
}

SimCode EmbeddedSim::mapClientEventToSimEvent(SimHandle handle, std::uint32_t eventId, const char* eventName) {
    return impl_->clientCall(handle,
                             {.call = SimCall::MapClientEventToSimEvent, .eventId = eventId, .name = textOf(eventName)},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 const ClientEventKind* kind = lf_findClientEvent(rec.name);
                                 if (!kind)
                                     return s.exceptionTo(c, SimException::NameUnrecognized, rec.sendId, 2);
                                 // Mapping an id again replaces the earlier event;
                                 // transmitClientEvent looks the id up here.
                                 c.clientEvents[eventId] = kind;
                             });
}

SimCode EmbeddedSim::addClientEventToNotificationGroup(SimHandle handle, std::uint32_t groupId, std::uint32_t eventId,
                                                       bool maskable) {
    // The event id is appended without looking it up in clientEvents, so the order of mapping and
    // grouping does not matter. Adding an id twice lists it twice.
    return impl_->clientCall(handle,
                             {.call = SimCall::AddClientEventToNotificationGroup,
                              .eventId = eventId,
                              .groupId = groupId,
                              .maskable = maskable},
                             [&](Impl&, Connection& c, const SimCallRecord&) { c.groups[groupId].push_back(eventId); });
}

SimCode EmbeddedSim::setNotificationGroupPriority(SimHandle handle, std::uint32_t groupId, std::uint32_t priority) {
    // The group need not have any events yet, and the last priority set for it holds.
    return impl_->clientCall(handle,
                             {.call = SimCall::SetNotificationGroupPriority, .groupId = groupId, .priority = priority},
                             [&](Impl&, Connection& c, const SimCallRecord&) { c.groupPriority[groupId] = priority; });
}

SimCode EmbeddedSim::requestDataOnSimObject(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                            std::uint32_t objectId, SimPeriod period) {
    return impl_->clientCall(handle,
                             {.call = SimCall::RequestDataOnSimObject,
                              .defineId = defineId,
                              .requestId = requestId,
                              .objectId = objectId,
                              .period = period},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 // The definition and the object are tested even for the period
                                 // Never, so cancelling a request also needs both to exist.
                                 if (!c.definitions.count(defineId))
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 2);
                                 if (!s.object(objectId))
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 3);
                                 const Request r{.requestId = requestId,
                                                 .defineId = defineId,
                                                 .objectId = objectId,
                                                 .period = period,
                                                 .sendId = rec.sendId};
                                 // A new request under the same id first ends the periodic one,
                                 // whatever its period. If request 7 is running, asking again with
                                 // Never only removes it, while Once removes it and queues a
                                 // single answer. One-off requests are not replaced; each call
                                 // adds another.
                                 c.periodic.erase(requestId);
                                 if (period == SimPeriod::Once)
                                     c.once.push_back(r);
                                 else if (period != SimPeriod::Never)
                                     c.periodic[requestId] = r;
                             });
}

SimCode EmbeddedSim::requestDataOnSimObjectType(SimHandle handle, std::uint32_t requestId, std::uint32_t defineId,
                                                std::uint32_t radiusMeters, SimObjectType type) {
    return impl_->clientCall(handle,
                             {.call = SimCall::RequestDataOnSimObjectType,
                              .defineId = defineId,
                              .requestId = requestId,
                              .radiusMeters = radiusMeters},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 // The limit itself is allowed: 200000 passes and 200001 is
                                 // refused. The radius is tested before the definition, so if both
                                 // are wrong only OutOfBounds is reported.
                                 if (radiusMeters > maxRadiusMeters)
                                     return s.exceptionTo(c, SimException::OutOfBounds, rec.sendId, 3);
                                 if (!c.definitions.count(defineId))
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 2);
                                 // byType tells this request apart from one for a single object,
                                 // as both wait in the same queue; the object id stays 0 and the
                                 // period Once.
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
        handle, {.call = SimCall::SetDataOnSimObject, .defineId = defineId, .objectId = objectId, .unitSize = unitSize},
        [&](Impl& s, Connection& c, const SimCallRecord& rec) {
            const auto def = c.definitions.find(defineId);
            EmbeddedObject* o = s.object(objectId);
            // If the definition and the object are both missing, the definition is the one
            // reported, as argument 1.
            if (def == c.definitions.end() || !o)
                return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, def == c.definitions.end() ? 1 : 2);
            // A count of 0 or 1 means one block. The null test must stand before unpackBlock,
            // which reads from the pointer. Each of the three failures is reported against
            // argument 5, the data.
            if (arrayCount > 1 || !data ||
                !simvars::unpackBlock(def->second, static_cast<const std::byte*>(data), unitSize, *o))
                return s.exceptionTo(c, SimException::InvalidDataSize, rec.sendId, 5);
            // Reached only when the block was accepted, as its values may have changed where the
            // object is.
            s.updateGround(*o);
        });
}

SimCode EmbeddedSim::transmitClientEvent(SimHandle handle, std::uint32_t objectId, std::uint32_t eventId,
                                         std::uint32_t data, std::uint32_t groupId) {
    return impl_->clientCall(handle,
                             {.call = SimCall::TransmitClientEvent,
                              .eventId = eventId,
                              .groupId = groupId,
                              .objectId = objectId,
                              .data = data},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 const auto ev = c.clientEvents.find(eventId);
                                 EmbeddedObject* o = s.object(objectId);
                                 // The event is reported before the object although it comes later
                                 // in the argument list: with both unknown the index is 2.
                                 if (ev == c.clientEvents.end() || !o)
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId,
                                                          ev == c.clientEvents.end() ? 2 : 1);
                                 // Takes effect at once through the table's function, not at the
                                 // next tick. It runs under the lock, so such a function must
                                 // touch nothing but the object.
                                 ev->second->apply(*o, data);
                             });
}

SimCode EmbeddedSim::aiCreateNonAtcAircraft(SimHandle handle, const char* title, const char* tailNumber,
                                            const SimInitPosition& initPos, std::uint32_t requestId) {
    const std::string t = textOf(title), tail = textOf(tailNumber);
    return impl_->clientCall(
        handle, {.call = SimCall::AICreateNonATCAircraft, .requestId = requestId, .title = t, .tailNumber = tail},
        [&](Impl&, Connection& c, const SimCallRecord& rec) {
            // Only queued here. The strings and the position are copied into the queue, as the
            // caller's own may be gone by the time the object is made. The packet id goes along so
            // that a later objection can name this call.
            c.creations.push_back({requestId, rec.sendId, t, tail, initPos});
        });
}

SimCode EmbeddedSim::aiRemoveObject(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId) {
    return impl_->clientCall(handle, {.call = SimCall::AIRemoveObject, .requestId = requestId, .objectId = objectId},
                             [&](Impl&, Connection& c, const SimCallRecord& rec) {
                                 // The object id is not tested at this point, so an unknown id
                                 // does not raise an exception from this call itself.
                                 c.removals.push_back({objectId, rec.sendId});
                             });
}

SimCode EmbeddedSim::aiReleaseControl(SimHandle handle, std::uint32_t objectId, std::uint32_t requestId) {
    return impl_->clientCall(handle, {.call = SimCall::AIReleaseControl, .requestId = requestId, .objectId = objectId},
                             [&](Impl& s, Connection& c, const SimCallRecord& rec) {
                                 EmbeddedObject* o = s.aiObj(objectId);
                                 if (!o)
                                     return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 1);
                                 // Counting is all this call does to the object.
                                 ++o->releaseCount;
                             });
}

SimCode EmbeddedSim::aiSetAircraftFlightPlan(SimHandle handle, std::uint32_t objectId, const char* path,
                                             std::uint32_t requestId) {
    // The plan file is read while the lock is held, so other calls wait until it has been loaded.
    return impl_->clientCall(
        handle,
        {.call = SimCall::AISetAircraftFlightPlan, .requestId = requestId, .objectId = objectId, .path = textOf(path)},
        [&](Impl& s, Connection& c, const SimCallRecord& rec) {
            EmbeddedObject* o = s.aiObj(objectId);
            if (!o)
                return s.exceptionTo(c, SimException::UnrecognizedId, rec.sendId, 1);
            std::filesystem::path file(rec.path);
            // The ending is appended, not exchanged, so "route.v2" becomes "route.v2.pln". Only
            // the two spellings tested count as present.
            if (file.extension() != ".pln" && file.extension() != ".PLN")
                file += ".pln";
            pugi::xml_document doc;
            // A file that cannot be loaded and one without the flight plan node both give an empty
            // node, and so the same exception. The object keeps its former plan in either case.
            const auto plan = doc.load_file(file.c_str())
                                  ? doc.select_node("/SimBase.Document/FlightPlan.FlightPlan").node()
                                  : pugi::xml_node();
            if (!plan)
                return s.exceptionTo(c, SimException::LoadFlightplanFailed, rec.sendId, 2);
            // A child missing from the plan gives an empty text, which replaces the value of an
            // earlier plan.
            o->flightPlanType = plan.child_value("FPType");
            o->departure = plan.child_value("DepartureID");
            o->destination = plan.child_value("DestinationID");
        });
}

// Passes false for sendsPacket so that asking does not use up an id: after a request with id 5
// this gives 5, and the next request gets 6. On a refused call sendId is left unchanged.
SimCode EmbeddedSim::getLastSentPacketId(SimHandle handle, std::uint32_t& sendId) {
    return impl_->clientCall(
        handle, {.call = SimCall::GetLastSentPacketId},
        [&](Impl& s, Connection& c, const SimCallRecord&) {
            sendId = c.packet;
            // The entry was logged before this function ran and the lock has been held since, so
            // the last entry is this call's own. With recording off the log may be empty, and
            // back() would then be undefined.
            if (s.cfg.recordCalls)
                s.log.back().lastSentId = sendId;
        },
        false);
}
}  // namespace zeb
