/*
 * Drives the embedded simulator through its client calls and checks the messages and object states
 * that result. A call returns a status at once, while answers and most refusals are queued per
 * connection until callDispatch hands them to collect, which flattens each into a Got. Most tests
 * step time with advance, so frame counts are exact; the real-time tests follow the clock and
 * allow a margin. Refusals are matched to calls by the send id, which has to be read right after
 * the call. The waiting tests check when a client is woken and that it sleeps otherwise.
 */
#include "platform/sim/embedded_sim.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <numbers>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sim/sim_variables.h"
#include "support/test_folder.h"

using namespace zeb;

namespace {

// One received message, flattened for the checks.
struct Got {
    SimRecvId id{};
    std::uint32_t a = 0, b = 0, c = 0, d = 0;  // per kind: see collect()
    std::string text;
    // A copy of the payload, so the checks can run after callDispatch has returned.
    std::vector<std::byte> data;
    float rate = 0;
};

// The dispatch callback: ctx must point to a vector of Got, to which each message is appended in
// order of arrival. The id decides which struct the message is cast to, so it has to be read
// first.
void collect(const SimRecv* m, std::uint32_t, void* ctx) {
    auto& out = *static_cast<std::vector<Got>*>(ctx);
    Got g;
    g.id = static_cast<SimRecvId>(m->id);
    switch (g.id) {
        case SimRecvId::Open: {
            auto* o = static_cast<const SimRecvOpen*>(m);
            g.text = o->applicationName;
            g.a = o->applicationVersionMajor;
            break;
        }
        case SimRecvId::Exception: {
            auto* e = static_cast<const SimRecvException*>(m);
            g.a = e->exception;
            g.b = e->sendId;
            g.c = e->index;
            break;
        }
        case SimRecvId::Event: {
            auto* e = static_cast<const SimRecvEvent*>(m);
            g.a = e->eventId;
            g.b = e->data;
            break;
        }
        case SimRecvId::EventObjectAddRemove: {
            auto* e = static_cast<const SimRecvEventObjectAddRemove*>(m);
            g.a = e->eventId;
            g.b = e->data;
            g.c = static_cast<std::uint32_t>(e->objectType);
            break;
        }
        case SimRecvId::EventFilename:
            g.text = static_cast<const SimRecvEventFilename*>(m)->fileName;
            break;
        case SimRecvId::EventFrame:
            g.rate = static_cast<const SimRecvEventFrame*>(m)->frameRate;
            break;
        case SimRecvId::SimObjectData:
        case SimRecvId::SimObjectDataByType: {
            auto* d = static_cast<const SimRecvObjectData*>(m);
            g.a = d->requestId;
            g.b = d->objectId;
            g.c = d->entryNumber;
            g.d = d->outOf;
            g.data.assign(d->data, d->data + d->dataSize);
            break;
        }
        case SimRecvId::AssignedObjectId: {
            auto* a = static_cast<const SimRecvAssignedObjectId*>(m);
            g.a = a->requestId;
            g.b = a->objectId;
            break;
        }
        // Messages without a case, such as Quit and the injected ids 10 and 11, are kept with
        // their id alone.
        default:
            break;
    }
    out.push_back(std::move(g));
}

// Reads a value from a packed data block. memcpy is needed because the offset may not be aligned
// for T; the caller must make sure that offset plus the size of T lies within the block.
template <typename T>
T at(const std::vector<std::byte>& d, std::size_t offset) {
    T v;
    std::memcpy(&v, d.data() + offset, sizeof(T));
    return v;
}

// A simulator in stepped time with one open connection, h. The got vector holds the messages of
// the latest dispatch, and of() filters them.
class EmbeddedSimTest : public dvtn_test::FolderTest {
  protected:
    EmbeddedSim sim;
    SimHandle h = 0;
    std::vector<Got> got;

    void SetUp() override {
        EmbeddedSimConfig c;
        // The one title that creation accepts in these tests; "Nobody Knows" is refused because it
        // is not in this set.
        c.knownTitles = {"Airliner Blue"};
        c.terrainElevationFt = 100;
        c.user.latitude = 50;
        c.user.longitude = 8;
        // With the terrain at 100 ft this puts the user aircraft 8 ft above ground, which the data
        // block test reads back.
        c.user.altitudeFt = 108;
        c.user.headingRad = 1.5;
        c.user.title = "User Jet";
        c.user.atcModel = "A320";
        sim.configure(c);
        ASSERT_EQ(sim.open(h, "Tester", 0), SIM_OK);
        // Takes the OPEN message off the queue, so each test starts with nothing waiting.
        dispatch();
        got.clear();
    }
    std::vector<Got>& dispatch() {
        // Earlier messages are dropped first, so a test must check them before it dispatches
        // again.
        got.clear();
        sim.callDispatch(h, collect, &got);
        return got;
    }
    // Returns copies in order of arrival, which stay valid when the next dispatch clears got.
    std::vector<Got> of(SimRecvId id) {
        std::vector<Got> r;
        for (const auto& g : got)
            if (g.id == id)
                r.push_back(g);
        return r;
    }
    // Asks for an aircraft and returns the send id of that call. SIM_OK means just that the call
    // was taken: a refusal comes later as an exception carrying this id, and the new object's id
    // comes in a message of its own.
    std::uint32_t createAt(const char* title, const char* tail, double lat, double lon, bool onGround = true) {
        SimInitPosition p;
        p.latitude = lat;
        p.longitude = lon;
        // For an aircraft on the ground this height is not kept; it ends up standing on the
        // terrain.
        p.altitude = 3000;
        p.onGround = onGround ? 1 : 0;
        EXPECT_EQ(sim.aiCreateNonAtcAircraft(h, title, tail, p, 104), SIM_OK);
        std::uint32_t sendId = 0;
        // Must follow the create call directly, since any other call in between would change the
        // last sent id.
        sim.getLastSentPacketId(h, sendId);
        return sendId;
    }
};

}  // namespace

TEST(EmbeddedSimOpen, OpenMessageFirstByGenerationAndNothingInsideCalls) {
    for (int gen : {2020, 2024}) {
        EmbeddedSim sim;
        auto cfg = EmbeddedSimConfig::forGeneration(gen);
        // While the simulator is not running, open fails; after start the same call succeeds.
        cfg.running = false;
        sim.configure(cfg);
        SimHandle h = 0;
        EXPECT_EQ(sim.open(h, "Tester", 0), SIM_FAIL);
        sim.start();
        ASSERT_EQ(sim.open(h, "Tester", 0), SIM_OK);
        EXPECT_NE(h, 0u);
        sim.subscribeToSystemEvent(h, 201, "Sim");
        std::vector<Got> got;
        // One OPEN message and the current "Sim" state, which subscribing queues by itself.
        ASSERT_EQ(sim.waitingMessages(), 2u);  // queued, not delivered inside the calls
        sim.callDispatch(h, collect, &got);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].id, SimRecvId::Open);
        // The application name is how a client can tell the two generations apart.
        EXPECT_EQ(got[0].text, gen == 2020 ? "KittyHawk" : "SunRise");
        EXPECT_EQ(got[1].id, SimRecvId::Event);
        EXPECT_EQ(got[1].b, 1u);  // the "Sim" state as subscribed
    }
}

TEST_F(EmbeddedSimTest, SimStateFlightLoadedAndQuit) {
    sim.subscribeToSystemEvent(h, 201, "Sim");
    sim.subscribeToSystemEvent(h, 205, "FlightLoaded");
    sim.endFlight();
    EmbeddedObject u = sim.user();
    // Ending the flight puts the user aircraft at latitude 0, so a position of 0 goes with the
    // menu here.
    EXPECT_EQ(u.latitude, 0);
    u.latitude = 51;
    sim.loadFlight(u);  // from the menu: Sim 1 only
    sim.loadFlight(u);  // over a running flight: the file-name event
    dispatch();
    // In order: the state at subscription, 0 from endFlight, 1 from the first load, and the file
    // name from the second. The first load sends no file name although FlightLoaded is subscribed.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].b, 0u);
    EXPECT_EQ(got[2].b, 1u);
    EXPECT_EQ(got[3].id, SimRecvId::EventFilename);
    EXPECT_FALSE(got[3].text.empty());

    sim.quit();
    dispatch();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, SimRecvId::Quit);
    // After the quit, calls on the old handle fail and so does a new open.
    EXPECT_EQ(sim.requestDataOnSimObject(h, 1, 1, 0, SimPeriod::Once), SIM_FAIL);
    SimHandle h2 = 0;
    EXPECT_EQ(sim.open(h2, "Again", 0), SIM_FAIL);
}

TEST_F(EmbeddedSimTest, FramesAndPeriods) {
    sim.subscribeToSystemEvent(h, 204, "Frame");
    sim.addToDataDefinition(h, 9, "SIM ON GROUND", "Bool", SimDataType::Int64);
    sim.requestDataOnSimObject(h, 108, 9, SIM_OBJECT_ID_USER, SimPeriod::Second);
    // Three requests share definition 9 and differ in period; their request ids 108, 111 and 109
    // tell the answers apart below.
    sim.requestDataOnSimObject(h, 111, 9, SIM_OBJECT_ID_USER, SimPeriod::SimFrame);
    sim.requestDataOnSimObject(h, 109, 9, SIM_OBJECT_ID_USER, SimPeriod::Once);
    dispatch();
    EXPECT_TRUE(got.empty());  // answers come with the next frame
    sim.advance(3000);
    dispatch();
    // 3000 ms at 30 frames a second make 90 frames.
    EXPECT_EQ(of(SimRecvId::EventFrame).size(), 90u);
    EXPECT_FLOAT_EQ(of(SimRecvId::EventFrame)[0].rate, 30);
    int second = 0, frame = 0, once = 0;
    for (const auto& g : of(SimRecvId::SimObjectData)) {
        // Each comparison adds 0 or 1, so the three sums count the answers per request id.
        second += g.a == 108;
        frame += g.a == 111;
        once += g.a == 109;
        EXPECT_EQ(at<std::int64_t>(g.data, 0), 1);
    }
    // The one-second request answers three times in 3000 ms, the per-frame one 90 times, and the
    // single one once.
    EXPECT_EQ(second, 3);
    EXPECT_EQ(frame, 90);
    EXPECT_EQ(once, 1);

    // A period of Never ends request 111, so from here on just the one-second request still
    // answers.
    sim.requestDataOnSimObject(h, 111, 9, SIM_OBJECT_ID_USER, SimPeriod::Never);
    sim.setFrameRate(10);
    sim.pauseFrames(true);
    sim.advance(1000);
    dispatch();
    EXPECT_TRUE(of(SimRecvId::EventFrame).empty());
    EXPECT_EQ(of(SimRecvId::SimObjectData).size(), 1u);  // the one-second request goes on
    sim.pauseFrames(false);
    sim.advance(1000);
    dispatch();
    // At the new rate of 10 a second, 1000 ms give 10 frames; those held back during the pause are
    // not made up.
    EXPECT_EQ(of(SimRecvId::EventFrame).size(), 10u);
}

TEST_F(EmbeddedSimTest, SystemEventStateTurnsNotificationsOffAndOn) {
    sim.subscribeToSystemEvent(h, 204, "Frame");
    sim.subscribeToSystemEvent(h, 202, "ObjectAdded");
    sim.addToDataDefinition(h, 9, "SIM ON GROUND", "Bool", SimDataType::Int64);
    sim.requestDataOnSimObject(h, 108, 9, SIM_OBJECT_ID_USER, SimPeriod::Second);
    EXPECT_EQ(sim.setSystemEventState(h, 204, SimEventState::Off), SIM_OK);
    EXPECT_EQ(sim.setSystemEventState(h, 202, SimEventState::Off), SIM_OK);
    createAt("Airliner Blue", "OFF1", 50, 8);
    sim.advance(1000);
    dispatch();
    // No frames and no added object; the one-second request goes on.
    EXPECT_TRUE(of(SimRecvId::EventFrame).empty());
    // Off silences the message and not the creation itself: the aircraft exists, as the object
    // count below shows.
    EXPECT_TRUE(of(SimRecvId::EventObjectAddRemove).empty());
    EXPECT_EQ(of(SimRecvId::SimObjectData).size(), 1u);
    EXPECT_EQ(sim.aiObjects().size(), 1u);

    sim.setSystemEventState(h, 204, SimEventState::On);
    sim.advance(1000);
    dispatch();
    EXPECT_EQ(of(SimRecvId::EventFrame).size(), 30u);
    // A new subscription to an event whose notifications were off starts on.
    sim.unsubscribeFromSystemEvent(h, 202);
    sim.subscribeToSystemEvent(h, 202, "ObjectAdded");
    createAt("Airliner Blue", "ON1", 50, 8);
    // 50 ms are enough for one frame at 30 a second, and the creation is carried out within it.
    sim.advance(50);
    dispatch();
    EXPECT_EQ(of(SimRecvId::EventObjectAddRemove).size(), 1u);

    // An event the connection has not subscribed to comes back as an exception naming the call.
    sim.setSystemEventState(h, 205, SimEventState::Off);
    std::uint32_t sendId = 0;
    // Read before anything else is sent, so that it names the refused call for event 205.
    sim.getLastSentPacketId(h, sendId);
    dispatch();
    ASSERT_EQ(of(SimRecvId::Exception).size(), 1u);
    EXPECT_EQ(of(SimRecvId::Exception)[0].a, static_cast<std::uint32_t>(SimException::UnrecognizedId));
    EXPECT_EQ(of(SimRecvId::Exception)[0].b, sendId);
    const auto log = sim.callLog();
    const auto states = std::count_if(log.begin(), log.end(),
                                      [](const SimCallRecord& r) { return r.call == SimCall::SetSystemEventState; });
    // Two Off calls, one On and the refused Off for 205: the log also keeps calls that led to an
    // exception.
    EXPECT_EQ(states, 4);
    const auto first = std::find_if(log.begin(), log.end(),
                                    [](const SimCallRecord& r) { return r.call == SimCall::SetSystemEventState; });
    EXPECT_EQ(first->eventId, 204u);
    EXPECT_EQ(first->eventState, SimEventState::Off);
}

// Builds one definition field by field and checks that the answer packs the values in exactly that
// order without gaps. The offsets below follow from the order of these calls, so inserting a field
// moves those after it.
TEST_F(EmbeddedSimTest, UserDataBlockInDefinitionOrder) {
    for (const char* v : {"Plane Latitude", "Plane Longitude"})
        sim.addToDataDefinition(h, 3, v, "degree", SimDataType::Float64);
    for (const char* v : {"Plane Pitch degrees", "Plane Bank degrees", "Plane Heading degrees true"})
        sim.addToDataDefinition(h, 3, v, "radians", SimDataType::Float64);
    sim.addToDataDefinition(h, 3, "Plane Altitude", "feet", SimDataType::Float64);
    sim.addToDataDefinition(h, 3, "Plane Alt Above Ground", "feet", SimDataType::Float64);
    sim.addToDataDefinition(h, 3, "ZULU DAY OF YEAR", "Number", SimDataType::Int64);
    sim.addToDataDefinition(h, 3, "ZULU YEAR", "Number", SimDataType::Int64);
    sim.addToDataDefinition(h, 3, "ATC MODEL", nullptr, SimDataType::String32);
    sim.addToDataDefinition(h, 3, "TITLE", nullptr, SimDataType::StringV);
    // An unknown name raises an exception and adds no field, so the size of the block stays as if
    // this call had not been made.
    sim.addToDataDefinition(h, 3, "NO SUCH VARIABLE", "feet", SimDataType::Float64);
    sim.requestDataOnSimObject(h, 109, 3, SIM_OBJECT_ID_USER, SimPeriod::Once);
    sim.advance(100);
    dispatch();
    ASSERT_EQ(of(SimRecvId::Exception).size(), 1u);
    EXPECT_EQ(of(SimRecvId::Exception)[0].a, static_cast<std::uint32_t>(SimException::NameUnrecognized));
    const auto d = of(SimRecvId::SimObjectData).at(0);
    EXPECT_EQ(d.b, 1u);  // the user aircraft's object id
    // Seven doubles take 56 bytes, two integers 16, the fixed text 32, and "User Jet" 8 plus its
    // NUL: 113 in all.
    ASSERT_EQ(d.data.size(), 7 * 8 + 2 * 8 + 32 + std::string("User Jet").size() + 1);
    EXPECT_DOUBLE_EQ(at<double>(d.data, 0), 50);
    // Heading is the fifth double, after latitude, longitude, pitch and bank, so it starts at 4 *
    // 8 = 32.
    EXPECT_DOUBLE_EQ(at<double>(d.data, 32), 1.5);
    // 108 ft altitude less 100 ft terrain.
    EXPECT_DOUBLE_EQ(at<double>(d.data, 48), 8);  // height above the flat terrain
    EXPECT_EQ(at<std::int64_t>(d.data, 56), 0);   // 1 January
    EXPECT_EQ(at<std::int64_t>(d.data, 64), 2024);
    // The fixed text starts at 56 + 16 = 72 and fills 32 bytes whatever its length, so the title
    // follows at 104.
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data.data() + 72), "A320");
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data.data() + 104), "User Jet");
}

TEST_F(EmbeddedSimTest, EveryClientEventActsOnItsObject) {
    createAt("Airliner Blue", "EVT1", 50, 8);
    sim.advance(50);
    dispatch();
    ASSERT_EQ(of(SimRecvId::AssignedObjectId).size(), 1u);
    const std::uint32_t id = of(SimRecvId::AssignedObjectId)[0].b;
    using O = const EmbeddedObject&;
    // The seven lights that the rows below switch on one after the other.
    constexpr std::int64_t all = SIM_LIGHT_NAV | SIM_LIGHT_BEACON | SIM_LIGHT_LANDING | SIM_LIGHT_TAXI |
                                 SIM_LIGHT_STROBE | SIM_LIGHT_LOGO | SIM_LIGHT_CABIN;
    struct Case {
        const char* name;  // mapped in any case
        std::uint32_t data;
        // Tells from the object's state after the event whether the event took effect.
        std::function<bool(O)> done;
    };
    // The rows build on each other and must keep their order. Six lights come on one by one and
    // LOGO completes the set; then NAV goes off, and the toggle flips each light, which leaves NAV
    // alone. The first row also shows that a new aircraft has its lights off.
    const Case cases[] = {
        {"beacon_lights_set", 1, [](O o) { return o.lightStates == SIM_LIGHT_BEACON; }},
        {"NAV_LIGHTS_SET", 1, [](O o) { return o.lightStates & SIM_LIGHT_NAV; }},
        {"TAXI_LIGHTS_SET", 1, [](O o) { return o.lightStates & SIM_LIGHT_TAXI; }},
        {"STROBES_SET", 1, [](O o) { return o.lightStates & SIM_LIGHT_STROBE; }},
        {"LANDING_LIGHTS_SET", 1, [](O o) { return o.lightStates & SIM_LIGHT_LANDING; }},
        {"CABIN_LIGHTS_SET", 1, [](O o) { return o.lightStates & SIM_LIGHT_CABIN; }},
        {"LOGO_LIGHTS_SET", 1, [&](O o) { return o.lightStates == all; }},
        {"NAV_LIGHTS_SET", 0, [&](O o) { return o.lightStates == (all & ~SIM_LIGHT_NAV); }},
        {"ALL_LIGHTS_TOGGLE", 0, [](O o) { return o.lightStates == SIM_LIGHT_NAV; }},
        {"FREEZE_LATITUDE_LONGITUDE_SET", 1, [](O o) { return o.freezeLatLon; }},
        {"FREEZE_ALTITUDE_SET", 1, [](O o) { return o.freezeAltitude; }},
        {"FREEZE_ATTITUDE_SET", 1, [](O o) { return o.freezeAttitude; }},
        {"FREEZE_ATTITUDE_SET", 0, [](O o) { return !o.freezeAttitude && o.freezeAltitude; }},
        {"FLAPS_SET", 3, [](O o) { return o.flaps == 3; }},
        {"SPOILERS_SET", 2, [](O o) { return o.spoilers == 2; }},
        {"GEAR_SET", 0, [](O o) { return o.gear == 0; }},
        {"ENGINE_AUTO_START", 0, [](O o) { return o.enginesRunning; }},
        {"THROTTLE_SET", 7, [](O o) { return o.throttle == 7; }},
        {"ENGINE_AUTO_SHUTDOWN", 0, [](O o) { return !o.enginesRunning; }},
    };
    std::uint32_t eventId = 500;
    for (const Case& c : cases) {
        // A fresh id for each row, so a name used twice, such as NAV_LIGHTS_SET, is mapped anew
        // and not under an id already taken.
        ++eventId;
        sim.mapClientEventToSimEvent(h, eventId, c.name);
        sim.transmitClientEvent(h, id, eventId, c.data, 301);
        // The state is read without advancing time, so an event must act within the call itself.
        EXPECT_TRUE(c.done(*sim.aiObject(id))) << c.name << " " << c.data;
    }
    // No message at all means that none of the names or ids above was refused.
    EXPECT_TRUE(dispatch().empty());
    sim.mapClientEventToSimEvent(h, 600, "WIPERS_SET");
    dispatch();
    ASSERT_EQ(of(SimRecvId::Exception).size(), 1u);
    EXPECT_EQ(got[0].a, static_cast<std::uint32_t>(SimException::NameUnrecognized));
}

TEST_F(EmbeddedSimTest, CreationRefusalsAndTheObjectsState) {
    sim.subscribeToSystemEvent(h, 202, "ObjectAdded");
    sim.subscribeToSystemEvent(h, 203, "ObjectRemoved");
    const auto unknown = createAt("Nobody Knows", "ABC1", 50, 8);
    // Thirteen characters are one too many for the tail number; the twelve of the last creation
    // below are accepted.
    const auto tooLong = createAt("Airliner Blue", "ABCDEFGHIJKLM", 50, 8);
    // Refuses the next creation only, so the one after it goes through.
    sim.refuseCreations(1);
    const auto refused = createAt("Airliner Blue", "ABC2", 50, 8);
    createAt("Airliner Blue", "ABCDEFGHIJKL", 50.01, 8);
    sim.advance(50);
    dispatch();
    const auto ex = of(SimRecvId::Exception);
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_EQ(ex[0].a, static_cast<std::uint32_t>(SimException::CreateObjectFailed));
    EXPECT_EQ(ex[0].b, unknown);
    EXPECT_EQ(ex[1].b, tooLong);
    EXPECT_EQ(ex[2].b, refused);
    // Three refusals first, then two messages for the one aircraft that was created.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3].id, SimRecvId::EventObjectAddRemove);  // ObjectAdded before the assigned id
    EXPECT_EQ(got[3].a, 202u);
    EXPECT_EQ(got[4].id, SimRecvId::AssignedObjectId);
    const std::uint32_t id = got[4].b;
    EXPECT_EQ(got[3].b, id);
    // Id 1 belongs to the user aircraft, so a created object must not get it.
    EXPECT_GT(id, 2u);
    auto o = sim.aiObject(id);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->atcId, "ABCDEFGHIJKL");
    EXPECT_TRUE(o->onGround);
    // The 3000 ft given at creation is replaced by the 100 ft terrain plus the height of the
    // aircraft's centre of gravity above its wheels.
    EXPECT_DOUBLE_EQ(o->altitudeFt, 100 + o->staticCgFt);

    // Pose, systems and freezes as the client sets them.
    const double pose[8] = {50.02, 8.01, 0.05, -0.1, 3.0, 2000, -10, 180};
    // The fields must be added in the order of the pose array: position, attitude, altitude, then
    // the two speeds. The data block has no names in it, so a different order would write values
    // into the wrong variables.
    for (const char* v : {"Plane Latitude", "Plane Longitude"})
        sim.addToDataDefinition(h, 2, v, "degree", SimDataType::Float64);
    for (const char* v : {"Plane Pitch degrees", "Plane Bank degrees", "Plane Heading degrees true"})
        sim.addToDataDefinition(h, 2, v, "radians", SimDataType::Float64);
    sim.addToDataDefinition(h, 2, "Plane Altitude", "feet", SimDataType::Float64);
    sim.addToDataDefinition(h, 2, "Vertical Speed", "feet per second", SimDataType::Float64);
    sim.addToDataDefinition(h, 2, "Airspeed True", "knots", SimDataType::Float64);
    // The size is that of the whole block: eight doubles, 64 bytes.
    EXPECT_EQ(sim.setDataOnSimObject(h, 2, id, 0, sizeof pose, pose), SIM_OK);
    sim.mapClientEventToSimEvent(h, 219, "GEAR_SET");
    sim.mapClientEventToSimEvent(h, 207, "NAV_LIGHTS_SET");
    sim.mapClientEventToSimEvent(h, 213, "ALL_LIGHTS_TOGGLE");
    sim.mapClientEventToSimEvent(h, 214, "FREEZE_LATITUDE_LONGITUDE_SET");
    sim.transmitClientEvent(h, id, 219, 0, 301);
    sim.transmitClientEvent(h, id, 207, 1, 301);
    // Comes after NAV was switched on: the toggle turns NAV off and the lights that were off, such
    // as BEACON, on.
    sim.transmitClientEvent(h, id, 213, 0, 301);
    sim.transmitClientEvent(h, id, 214, 1, 301);
    sim.aiReleaseControl(h, id, 103);
    o = sim.aiObject(id);
    EXPECT_DOUBLE_EQ(o->latitude, 50.02);
    EXPECT_DOUBLE_EQ(o->headingRad, 3.0);
    EXPECT_DOUBLE_EQ(o->altitudeFt, 2000);
    // Nothing sets this flag directly; it follows from the new altitude of 2000 ft, well above the
    // terrain.
    EXPECT_FALSE(o->onGround);
    EXPECT_EQ(o->gear, 0u);
    EXPECT_EQ(o->lightStates & SIM_LIGHT_NAV, 0);  // on, then toggled off with all the others
    EXPECT_NE(o->lightStates & SIM_LIGHT_BEACON, 0);
    EXPECT_TRUE(o->freezeLatLon);
    EXPECT_EQ(o->releaseCount, 1);
    const double levers[3] = {100, -100, -100};
    // The number after the colon picks the engine, so the third value ends up in the second
    // throttle lever.
    sim.addToDataDefinition(h, 1, "SPOILERS HANDLE POSITION", "percent", SimDataType::Float64);
    sim.addToDataDefinition(h, 1, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", SimDataType::Float64);
    sim.addToDataDefinition(h, 1, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", SimDataType::Float64);
    sim.setDataOnSimObject(h, 1, id, 0, sizeof levers, levers);
    EXPECT_DOUBLE_EQ(sim.aiObject(id)->spoilersHandlePct, 100);
    EXPECT_DOUBLE_EQ(sim.aiObject(id)->throttleLever2Pct, -100);

    // A flight plan from a file; a file that cannot be loaded is an exception.
    folder.write(
        "plan.pln",
        "<?xml version=\"1.0\"?>\n<SimBase.Document Type=\"AceXML\" version=\"4,3\">\n<FlightPlan.FlightPlan>\n"
        "<FPType>IFR</FPType>\n<DepartureID>EGLL</DepartureID>\n<DestinationID>KJFK</DestinationID>\n"
        "</FlightPlan.FlightPlan>\n</SimBase.Document>\n");
    sim.aiSetAircraftFlightPlan(h, id, (folder.path() / "plan.pln").c_str(), 110);
    // A bare ampersand is not well-formed XML, so loading this file fails.
    folder.write("bad.pln", "<FPType>IFR & co</FPType>");
    sim.aiSetAircraftFlightPlan(h, id, (folder.path() / "bad.pln").c_str(), 110);
    // The failed load leaves the plan from the first file in place.
    EXPECT_EQ(sim.aiObject(id)->departure, "EGLL");
    EXPECT_EQ(sim.aiObject(id)->destination, "KJFK");

    // Removal: ObjectRemoved at the next tick; an unknown object is an exception.
    sim.aiRemoveObject(h, id, 105);
    sim.aiRemoveObject(h, 9999, 105);
    sim.advance(50);
    dispatch();
    // Nothing was dispatched since the bad plan, so its exception is still first in the queue; the
    // removal and the unknown id follow in the order of their calls.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].a, static_cast<std::uint32_t>(SimException::LoadFlightplanFailed));
    EXPECT_EQ(got[1].id, SimRecvId::EventObjectAddRemove);
    EXPECT_EQ(got[1].a, 203u);
    EXPECT_EQ(got[1].b, id);
    EXPECT_EQ(got[2].a, static_cast<std::uint32_t>(SimException::UnrecognizedId));
    EXPECT_FALSE(sim.aiObject(id));
}

TEST_F(EmbeddedSimTest, ByTypeRequestsWithinTheRadius) {
    sim.addToDataDefinition(h, 4, "Plane Alt Above Ground", "feet", SimDataType::Float64);
    // The text field follows one double, so each answer is 8 + 32 = 40 bytes.
    sim.addToDataDefinition(h, 4, "ATC ID", nullptr, SimDataType::String32);
    createAt("Airliner Blue", "NEAR1", 50.05, 8);  // about 5.6 km
    createAt("Airliner Blue", "FAR1", 51, 8);      // about 111 km
    // Stands exactly at the user's position, so just its type can keep it out of the answers.
    EmbeddedObject boat;
    boat.type = SimObjectType::Boat;
    boat.latitude = 50;
    boat.longitude = 8;
    sim.addOwnObject(boat);
    // Left at the default type, which counts as aircraft; 0.01 degrees of longitude at latitude 50
    // is about 700 m.
    EmbeddedObject other;
    other.latitude = 50;
    other.longitude = 8.01;
    other.atcId = std::string(40, 'X');  // longer than the text field
    sim.addOwnObject(other);
    sim.advance(50);
    sim.requestDataOnSimObjectType(h, 101, 4, 10000, SimObjectType::Aircraft);
    // This radius is over the limit, so the whole request is refused and adds no answers to those
    // of the call before.
    sim.requestDataOnSimObjectType(h, 101, 4, 200001, SimObjectType::Aircraft);
    std::uint32_t tooFar = 0;
    sim.getLastSentPacketId(h, tooFar);
    sim.advance(50);
    dispatch();
    const auto ex = of(SimRecvId::Exception);
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_EQ(ex[0].a, static_cast<std::uint32_t>(SimException::OutOfBounds));
    EXPECT_EQ(ex[0].b, tooFar);
    const auto replies = of(SimRecvId::SimObjectDataByType);
    ASSERT_EQ(replies.size(), 3u);  // the user, NEAR1 and the other aircraft
    // A set, because the test does not rely on the order in which the objects answer.
    std::set<std::string> ids;
    bool fullField = false;
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(replies[i].a, 101u);
        // Entries count from 1, and each answer also carries the total, so a client can tell when
        // the last one has come.
        EXPECT_EQ(replies[i].c, i + 1);
        EXPECT_EQ(replies[i].d, 3u);
        ASSERT_EQ(replies[i].data.size(), 40u);
        // Taking exactly 32 bytes and then c_str() cuts the text at its first NUL and still ends
        // it when the field has none.
        ids.insert(std::string(reinterpret_cast<const char*>(replies[i].data.data() + 8), 32).c_str());
        // Byte 39 is the last of the field, 8 + 31; an X there shows that the 40-character id was
        // cut to 32.
        fullField = fullField || replies[i].data[39] == std::byte{'X'};
    }
    EXPECT_TRUE(ids.count("NEAR1"));
    // A field full to the brim carries no NUL: readers must bound it by its size.
    EXPECT_TRUE(fullField);
}

TEST_F(EmbeddedSimTest, FailedCallsInjectedMessagesAndCallLog) {
    // Makes the next such call fail outright: it returns SIM_FAIL and queues no message, unlike
    // the unmapped event after it.
    sim.failCalls(SimCall::TransmitClientEvent, 1);
    EXPECT_EQ(sim.transmitClientEvent(h, 1, 207, 1, 301), SIM_FAIL);
    EXPECT_EQ(sim.transmitClientEvent(h, 1, 207, 1, 301), SIM_OK);  // and an exception: not mapped
    sim.injectException(SimException::VersionMismatch, 7, 3);
    sim.injectMessage(10);
    dispatch();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].a, static_cast<std::uint32_t>(SimException::UnrecognizedId));
    // VersionMismatch has the value 5, and the 3 passed above arrives as the index.
    EXPECT_EQ(got[1].a, 5u);
    EXPECT_EQ(got[1].c, 3u);
    // A message id without a meaning here passes through unchanged, which lets a client's handling
    // of unknown messages be tested.
    EXPECT_EQ(static_cast<std::uint32_t>(got[2].id), 10u);
    const auto log = sim.callLog();
    ASSERT_GE(log.size(), 3u);
    // The injected failure is logged too, with its result, just before the call that succeeded.
    EXPECT_EQ(log[log.size() - 2].result, SIM_FAIL);
    EXPECT_EQ(log.back().call, SimCall::TransmitClientEvent);
    EXPECT_EQ(log.back().eventId, 207u);
}

TEST_F(EmbeddedSimTest, HandlerExceptionLeavesTheRestWaiting) {
    sim.injectMessage(10);
    sim.injectMessage(11);
    // Captures nothing, so it converts to the plain function pointer that callDispatch takes.
    auto thrower = [](const SimRecv*, std::uint32_t, void*) { throw std::runtime_error("stop"); };
    EXPECT_THROW(sim.callDispatch(h, thrower, nullptr), std::runtime_error);
    dispatch();
    // Message 10 was off the queue before its handler threw, so it is lost and is not delivered
    // twice; 11 was not touched.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(got[0].id), 11u);
}

TEST(EmbeddedSimScenario, ScenarioFileTitlesAndStateFile) {
    dvtn_test::TestFolder folder;
    // Titles count only inside the numbered FLTSIM sections, whose name may be in any case; the
    // one under VERSION is skipped. Quotes and the comment after the semicolon are stripped, which
    // leaves Airliner Red.
    folder.write("simulator/Community/pkg/SimObjects/Airplanes/a/aircraft.cfg",
                 "[VERSION]\ntitle=not a livery\n[FLTSIM.0]\ntitle = \"Airliner Red\" ; comment\n"
                 "[fltsim.1]\ntitle=Airliner Green\n[GENERAL]\natc_type=x\n");
    folder.write("sim_scenario.json",
                 R"({"generation": 2024, "frameRate": 20, "terrainElevationFt": 1400,
                     "user": {"lat": 47.5, "lon": 8.5, "altitudeFt": 1406, "headingDeg": 90,
                              "title": "My Jet", "atcModel": "B738"}})");
    auto cfg = gf_loadSimScenario(folder.path() / "sim_scenario.json");
    EXPECT_EQ(cfg.applicationName, "SunRise");
    EXPECT_FLOAT_EQ(cfg.frameRate, 20);
    EXPECT_EQ(cfg.knownTitles, (std::set<std::string>{"Airliner Red", "Airliner Green"}));
    // The scenario gives 90 degrees while the object keeps radians.
    EXPECT_DOUBLE_EQ(cfg.user.headingRad, std::numbers::pi / 2);
    EXPECT_FALSE(cfg.steppedTime);
    EXPECT_EQ(cfg.stateFile, folder.path() / simStateFile);

    // A loaded scenario runs in real time; stepping it by hand makes the moment of writing exact.
    cfg.steppedTime = true;
    EmbeddedSim sim;
    sim.configure(cfg);
    EmbeddedObject other;
    other.atcId = "OTHER1";
    sim.addOwnObject(other);
    sim.advance(999);
    // The state file is due after a full second, so 999 ms write nothing and one more does.
    EXPECT_FALSE(std::filesystem::exists(cfg.stateFile));
    sim.advance(1);
    const std::string state = dvtn_test::TestFolder::read(cfg.stateFile);
    EXPECT_NE(state.find("My Jet"), std::string::npos);
    EXPECT_NE(state.find("OTHER1"), std::string::npos);

    folder.write("broken.json", "{ not json");
    // A file that is there but malformed throws, while a missing one gives the defaults.
    EXPECT_THROW(gf_loadSimScenario(folder.path() / "broken.json"), std::runtime_error);
}

TEST(EmbeddedSimZulu, DatePartsOfEpochSeconds) {
    // sod is the second of the day, so noon is 12 * 3600 = 43200. doy counts from 0, so 1 March
    // 2024 is 31 + 29 = 60, and 31 December is 364 or, in a leap year, 365.
    struct Case {
        std::int64_t epoch, sod, doy, year;
    } cases[] = {
        {1704110400, 43200, 0, 2024},  // 2024-01-01 12:00: 1 January is day 0
        {1709251200, 0, 60, 2024},     // 2024-03-01, after 29 February
        {1703980800, 0, 364, 2023},    // 2023-12-31
        {1735603200, 0, 365, 2024},    // 2024-12-31, the last day of a leap year
        {951782400, 0, 59, 2000},      // 2000-02-29
        {0, 0, 0, 1970},
    };
    for (const auto& c : cases) {
        // Starts at -1, which no case expects, so an output that is not written fails the check.
        std::int64_t sod = -1, doy = -1, year = -1;
        simvars::zuluParts(c.epoch, sod, doy, year);
        EXPECT_EQ(sod, c.sod) << c.epoch;
        EXPECT_EQ(doy, c.doy) << c.epoch;
        EXPECT_EQ(year, c.year) << c.epoch;
    }
}

TEST(EmbeddedSimRealTime, DispatchFollowsTheClockAndTheScenarioFile) {
    dvtn_test::TestFolder folder;
    EXPECT_GT(gf_loadSimScenario(folder.path() / "none.json").user.latitude, 1);  // defaults: a real position
    const auto file = folder.write(simScenarioFile, R"({"user": {"lat": 50.1, "lon": 8.6}})");
    auto cfg = gf_loadSimScenario(file);
    EXPECT_FALSE(cfg.steppedTime);
    EmbeddedSim sim;
    sim.configure(cfg);
    SimHandle h = 0;
    ASSERT_EQ(sim.open(h, "Tester", 0), SIM_OK);
    sim.subscribeToSystemEvent(h, 1, "Frame");
    std::vector<Got> got;
    // Dispatches about every 5 ms until the time is up or the condition holds. The condition is
    // checked before each round, and messages pile up in got, as it is not cleared here.
    auto dispatchFor = [&](int ms, const std::function<bool()>& until) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms) && !until()) {
            sim.callDispatch(h, collect, &got);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    dispatchFor(1100, [] { return false; });
    const auto frames =
        std::count_if(got.begin(), got.end(), [](const Got& g) { return g.id == SimRecvId::EventFrame; });
    // About 33 frames are due in 1100 ms; the margin allows for a busy machine.
    EXPECT_GE(frames, 25);  // 30 per second
    EXPECT_LE(frames, 40);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / simStateFile));  // written once a second

    // A changed scenario moves the user aircraft while the simulator runs.
    folder.write(simScenarioFile, R"({"user": {"lat": 51.5, "lon": 8.6}})");
    // Sets the time stamp clearly ahead, so the change shows even if both writes fall within one
    // step of the file system's clock.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    dispatchFor(3000, [&] { return sim.user().latitude == 51.5; });
    // dispatchFor does not say why it ended, so this tells a reached condition from a timeout.
    EXPECT_EQ(sim.user().latitude, 51.5);
}

TEST_F(EmbeddedSimTest, WaitEndsWithAMessageTheTimeoutOrTheStop) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    // With this subscription each advance(50) below posts a message; dispatching first empties the
    // queue for the first case.
    sim.subscribeToSystemEvent(h, 204, "Frame");
    dispatch();
    struct Case {
        const char* what;
        std::function<void()> before;  // on the test thread, before the wait
        std::function<void()> during;  // on another thread, 50 ms into the wait
        SimHandle handle;
        // Whether the wait gets the stop token; the other cases pass an empty one that cannot
        // fire.
        bool stop;
        SimWait result;
        bool early;  // ends well before its 2 s timeout
    };
    const SimHandle none = 77;
    // The cases capture it by reference, so each round can put in a new one.
    std::stop_source source;
    const Case cases[] = {
        {"a message already waits", [&] { sim.advance(50); }, nullptr, h, false, SimWait::Message, true},
        {"a frame while waiting", nullptr, [&] { sim.advance(50); }, h, false, SimWait::Message, true},
        {"an exception while waiting", nullptr, [&] { sim.injectException(SimException::Error, 1, 0); }, h, false,
         SimWait::Message, true},
        {"a stop while waiting", nullptr, [&] { source.request_stop(); }, h, true, SimWait::Stopped, true},
        {"a wake while waiting", nullptr, [&] { sim.wakeWait(h); }, h, false, SimWait::Woken, true},
        {"a wake before the wait", [&] { sim.wakeWait(h); }, nullptr, h, false, SimWait::Woken, true},
        {"a wake and a message",
         [&] {
             sim.wakeWait(h);
             sim.advance(50);
         },
         nullptr, h, false, SimWait::Message, true},
        {"the wake was taken", nullptr, nullptr, h, false, SimWait::Timeout, false},
        {"nothing comes", nullptr, nullptr, h, false, SimWait::Timeout, false},
        {"an unknown connection", [&] { sim.advance(50); }, nullptr, none, false, SimWait::Timeout, false},
    };
    // The order of the cases matters. Where a wake and a message come together the message is
    // reported, and the next case shows that the wake was used up with it: that wait runs into its
    // timeout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A stop source cannot be reset, so without a new one the stop of an earlier case would
        // still be set.
        source = std::stop_source();
        if (c.before)
            c.before();
        std::jthread other;
        if (c.during)
            other = std::jthread([&] {
                // Gives the test thread time to be inside the wait before the event comes.
                std::this_thread::sleep_for(50ms);
                c.during();
            });
        const auto t0 = Clock::now();
        // Cases that should end early get a long timeout, so ending within a second proves that
        // something woke them; the others get a short one and must use all of it.
        const auto timeout = c.early ? 2000ms : 200ms;
        EXPECT_EQ(sim.waitForMessage(c.handle, timeout, c.stop ? source.get_token() : std::stop_token()), c.result);
        const auto took = Clock::now() - t0;
        if (c.early)
            EXPECT_LT(took, 1000ms);
        else
            EXPECT_GE(took, 200ms);
        // Assigning an empty jthread joins the running one, so nothing can still post a message
        // after the queue is emptied.
        other = {};
        // Also drops the frame of the unknown-connection case, which was queued for h while
        // another handle waited.
        dispatch();
    }

    // A client that took a wake is idle again only once it waits again.
    EXPECT_EQ(sim.wakeWait(h), SIM_OK);
    EXPECT_FALSE(sim.idle());
    EXPECT_EQ(sim.waitForMessage(h, 2000ms, {}), SimWait::Woken);
    EXPECT_FALSE(sim.idle());
    // With a timeout of 0 the wait looks once and returns; having found nothing, it makes the
    // client idle.
    EXPECT_EQ(sim.waitForMessage(h, 0ms, {}), SimWait::Timeout);
    EXPECT_TRUE(sim.idle());
    EXPECT_EQ(sim.wakeWait(none), SIM_FAIL);

    // A silent simulator wakes nobody: its messages (here the OPEN) wait and the wait ends with
    // its timeout.
    auto silent = EmbeddedSimConfig{};
    silent.silent = true;
    EmbeddedSim quiet;
    quiet.configure(silent);
    SimHandle q = 0;
    ASSERT_EQ(quiet.open(q, "Tester", 0), SIM_OK);
    EXPECT_EQ(quiet.waitForMessage(q, 100ms, {}), SimWait::Timeout);
    // One that cannot signal says so at once, and its client polls.
    auto unsignalled = EmbeddedSimConfig{};
    unsignalled.signalsMessages = false;
    // The same object is configured again, and a new open gives q a handle under the new settings.
    quiet.configure(unsignalled);
    ASSERT_EQ(quiet.open(q, "Tester", 0), SIM_OK);
    EXPECT_EQ(quiet.waitForMessage(q, 2000ms, {}), SimWait::Unsupported);
}

namespace {

// A simulator in real time at 20 frames a second, open, its Frame event subscribed as event 1.
void lf_openRealTimeWithFrames(EmbeddedSim& sim, SimHandle& h) {
    EmbeddedSimConfig cfg;
    // Time now follows the clock, so nobody needs to call advance.
    cfg.steppedTime = false;
    cfg.frameRate = 20;
    sim.configure(cfg);
    ASSERT_EQ(sim.open(h, "Tester", 0), SIM_OK);
    sim.subscribeToSystemEvent(h, 1, "Frame");
}

}  // namespace

TEST(EmbeddedSimRealTime, WaitSleepsUntilTheNextFrame) {
    using namespace std::chrono_literals;
    EmbeddedSim sim;
    SimHandle h = 0;
    // An ASSERT inside a helper leaves just the helper; this wrapper passes the failure on and
    // ends the test too.
    ASSERT_NO_FATAL_FAILURE(lf_openRealTimeWithFrames(sim, h));
    std::vector<Got> got;
    sim.callDispatch(h, collect, &got);
    got.clear();
    // Over one second a client that waits and dispatches wakes once per frame and gets every
    // frame: 20, and not a wake-up per millisecond.
    int wakes = 0;
    const auto end = std::chrono::steady_clock::now() + 1000ms;
    while (std::chrono::steady_clock::now() < end) {
        // A timeout is not counted, so wakes holds just the waits that ended with a message.
        if (sim.waitForMessage(h, 1000ms, {}) == SimWait::Message)
            ++wakes;
        sim.callDispatch(h, collect, &got);
    }
    const auto frames =
        std::count_if(got.begin(), got.end(), [](const Got& g) { return g.id == SimRecvId::EventFrame; });
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 25);
    EXPECT_GE(wakes, 10);
    // Fewer wakes than frames are fine, as one dispatch can deliver several frames; more would
    // mean waking for nothing.
    EXPECT_LE(wakes, frames + 1);
    // One dispatch per wake, plus the one for the OPEN and a little slack at the end.
    EXPECT_LE(sim.dispatchCalls(), static_cast<std::uint64_t>(frames + 3));
}

TEST(EmbeddedSimRealTime, WithFramesOffTheWaitSleepsToTheNextSecond) {
    using namespace std::chrono_literals;
    EmbeddedSim sim;
    SimHandle h = 0;
    ASSERT_NO_FATAL_FAILURE(lf_openRealTimeWithFrames(sim, h));
    // With the frames off, just the one-second request below has anything to post.
    sim.setSystemEventState(h, 1, SimEventState::Off);
    sim.addToDataDefinition(h, 9, "SIM ON GROUND", "Bool", SimDataType::Int64);
    sim.requestDataOnSimObject(h, 108, 9, SIM_OBJECT_ID_USER, SimPeriod::Second);
    std::vector<Got> got;
    sim.callDispatch(h, collect, &got);  // the OPEN
    got.clear();
    // The first answer comes with the first frame.
    ASSERT_EQ(sim.waitForMessage(h, 1000ms, {}), SimWait::Message);
    sim.callDispatch(h, collect, &got);
    ASSERT_EQ(got.size(), 1u);
    // The frames between have nothing to post: the waiting simulator does not run them one by
    // one (its time stands still meanwhile) but catches up at the next answer, a second later.
    std::vector<std::uint64_t> seen;
    std::jthread watcher([&] {
        // Samples the simulator's time at about 200, 400 and 600 ms, all before the next answer is
        // due.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(200ms);
            seen.push_back(sim.timeMs());
        }
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sim.waitForMessage(h, 2000ms, {}), SimWait::Message);
    const auto took = std::chrono::steady_clock::now() - t0;
    // Joins the watcher, after which its samples can be read without a lock.
    watcher = {};
    // The next answer is due about a second after the first, less the time spent in between.
    EXPECT_GE(took, 700ms);
    EXPECT_LT(took, 1500ms);
    ASSERT_EQ(seen.size(), 3u);
    // Equal samples show that no frame was run while the client slept.
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_LT(seen[2], 1000u);
    got.clear();
    sim.callDispatch(h, collect, &got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, SimRecvId::SimObjectData);
    EXPECT_GE(sim.timeMs(), 1000u);
    // Frames on again: the next one wakes the client.
    sim.setSystemEventState(h, 1, SimEventState::On);
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(sim.waitForMessage(h, 2000ms, {}), SimWait::Message);
    // A frame is due every 50 ms at this rate, far sooner than the next one-second answer.
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 200ms);
}

TEST_F(EmbeddedSimTest, ClosingAConnectionRemovesItsObjects) {
    // A second connection is needed to see the removal, as the closed one can no longer dispatch.
    SimHandle other = 0;
    ASSERT_EQ(sim.open(other, "Watcher", 0), SIM_OK);
    sim.subscribeToSystemEvent(other, 203, "ObjectRemoved");
    createAt("Airliner Blue", "MINE1", 50, 8);
    sim.advance(50);
    ASSERT_EQ(sim.aiObjects().size(), 1u);
    // Taken from the simulator's own list, because the message with the id waits on h and is not
    // dispatched.
    const std::uint32_t id = sim.aiObjects()[0].objectId;
    EXPECT_EQ(sim.close(h), SIM_OK);
    // Closing removes the objects within the call, and the other connection gets the message
    // without time being advanced.
    EXPECT_TRUE(sim.aiObjects().empty());
    std::vector<Got> seen;
    sim.callDispatch(other, collect, &seen);
    ASSERT_EQ(seen.size(), 2u);  // OPEN, then ObjectRemoved
    EXPECT_EQ(seen[1].id, SimRecvId::EventObjectAddRemove);
    EXPECT_EQ(seen[1].b, id);
    EXPECT_EQ(sim.close(h), SIM_FAIL);  // already closed
}
