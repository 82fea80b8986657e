// Creating, positioning, configuring and removing AI aircraft through the queues, and the results
// that come back, against the embedded simulator.
#include <algorithm>

#include "base/util/geodesy.h"
#include "support/sim_link_fixture.h"

using namespace simtest;

namespace {

AiCreateRequest request(const char* callsign, std::uint32_t hexid, const char* title = "Airliner Blue",
                        double lat = 50.01) {
    AiCreateRequest r;
    r.initPos.latitude = lat;
    r.initPos.longitude = 8;
    r.initPos.altitude = 3000;
    r.initPos.heading = 90;
    r.callsign = callsign;
    r.liveryTitle = title;
    r.hexid = hexid;
    return r;
}

// The traffic manager's scan of the aircraft in range.
void rangeScan() {
    gf_simRequest([](SimHandle h) {
        return gf_simRequestDataOnSimObjectType(h, REQ_AC_IN_RANGE, DEF_AC_IN_RANGE,
                                                static_cast<std::uint32_t>(40 * metresPerNm), SimObjectType::Aircraft);
    });
}

void queueEvent(std::uint32_t objectId, std::uint32_t event, std::uint32_t data) {
    std::lock_guard lock(simConnectMutex);
    clientEventQueue.push_back({objectId, event, data});
}

}  // namespace

class QueuesTest : public SimLinkTest {
  protected:
    // Creates through the queue and the range scan; returns the object id the link reported.
    std::uint32_t createAndFind(const AiCreateRequest& r, SimResultKind expected) {
        gf_queueCreateAc(r);
        step(100);  // the pump sends it, the simulator creates it at its next frame
        rangeScan();
        step(50);
        for (const auto& res : takeResults())
            if (res.kind == expected && res.key == r.hexid)
                return res.objectId;
        ADD_FAILURE() << "no result for " << r.callsign;
        return 0;
    }
};

TEST_F(QueuesTest, LiveAircraftFromCreationToRemoval) {
    startLink();
    userPos();  // the user aircraft's object id is known from here on
    ASSERT_EQ(userObjectId.load(), 1u);
    // A hexid above 2^31 stays a live aircraft.
    const auto r = request("DLH123", 0x80000001u);
    gf_queueCreateAc(r);
    step(100);
    const auto created = calls(SimCall::AICreateNonATCAircraft);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].title, "Airliner Blue");
    EXPECT_EQ(created[0].tailNumber, "DLH123");
    const auto obj = sim.aiObjectByAtcId("DLH123");
    ASSERT_TRUE(obj);
    EXPECT_EQ(std::count(addedAcIds.begin(), addedAcIds.end(), obj->objectId), 1);
    rangeScan();
    step(50);
    auto results = takeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, SimResultKind::LiveCreated);
    EXPECT_EQ(results[0].key, 0x80000001u);
    EXPECT_EQ(results[0].objectId, obj->objectId);
    EXPECT_DOUBLE_EQ(results[0].d2, 3000 - 290);
    EXPECT_TRUE(pendingCreations.empty());
    EXPECT_TRUE(addedAcIds.empty());
    const std::uint32_t id = obj->objectId;

    // The static CG request the traffic manager makes after the creation.
    gf_simRequest([&](SimHandle h) {
        return gf_simRequestDataOnSimObject(h, REQ_STATIC_CG, DEF_STATIC_CG, obj->objectId, SimPeriod::Once);
    });
    step(50);
    results = takeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, SimResultKind::StaticCg);
    EXPECT_EQ(results[0].objectId, obj->objectId);
    EXPECT_DOUBLE_EQ(results[0].d1, obj->staticCgFt);
    EXPECT_DOUBLE_EQ(results[0].d2, obj->staticPitchRad);

    // Frozen and released from the simulator's AI.
    auto o = sim.aiObject(id);
    EXPECT_TRUE(o->freezeLatLon && o->freezeAltitude && o->freezeAttitude);
    EXPECT_EQ(o->releaseCount, 1);

    // Positions go through the double buffer; a record for the user aircraft is never sent.
    gf_updateAircraft({50.02, 8.01, 0.05, -0.02, 1.0, 2500, -12, 160, id});
    gf_updateAircraft({50.0, 8.0, 0, 0, 0, 0, 0, 0, userObjectId});
    gf_swapPosBuffers();
    sim.clearCallLog();
    step(50);
    o = sim.aiObject(id);
    EXPECT_DOUBLE_EQ(o->latitude, 50.02);
    EXPECT_DOUBLE_EQ(o->headingRad, 1.0);
    EXPECT_DOUBLE_EQ(o->altitudeFt, 2500);
    EXPECT_DOUBLE_EQ(o->verticalSpeedFps, -12);
    EXPECT_DOUBLE_EQ(o->trueAirspeedKt, 160);
    ASSERT_EQ(calls(SimCall::SetDataOnSimObject).size(), 1u);
    EXPECT_EQ(calls(SimCall::SetDataOnSimObject)[0].unitSize, AI_POS_BLOCK_SIZE);

    // Lights in their order, systems, and FLAPS_SET between two releases of control.
    sim.clearCallLog();
    gf_queueLights(id, AcLights{1, 1, 0, 1, 0, 1, 0});
    queueEvent(id, GEAR_SET, 0);
    queueEvent(id, FLAPS_SET, 3);
    queueEvent(id, ENGINE_AUTO_START, 0);
    step(50);
    std::vector<std::uint32_t> sent;
    for (const auto& c : sim.callLog()) {
        if (c.call == SimCall::TransmitClientEvent) {
            sent.push_back(c.eventId);
            EXPECT_EQ(c.groupId, GROUP_AI);
        }
        if (c.call == SimCall::AIReleaseControl)
            sent.push_back(0);
    }
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{207, 206, 210, 208, 209, 212, 211, 219, 0, 217, 0, 220}));
    o = sim.aiObject(id);
    EXPECT_EQ(o->lightStates, SIM_LIGHT_NAV | SIM_LIGHT_BEACON | SIM_LIGHT_TAXI | SIM_LIGHT_LOGO);
    EXPECT_EQ(o->gear, 0u);
    EXPECT_EQ(o->flaps, 3u);
    EXPECT_TRUE(o->enginesRunning);

    // Removal; an id at or below the user's is never sent.
    gf_queueRemoveAc(id);
    gf_queueRemoveAc(1);
    step(100);
    EXPECT_FALSE(sim.aiObject(id));
    EXPECT_TRUE(logHas("Simconnect call to remove ac with objectid 1"));
    EXPECT_EQ(calls(SimCall::AIRemoveObject).size(), 1u);
    results = takeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, SimResultKind::ObjectRemoved);
    EXPECT_EQ(results[0].objectId, id);
}

TEST_F(QueuesTest, RecognitionOfOwnAndForeignAircraft) {
    // Aircraft of others, there before the link connects: low, at the limit, above it, a static.
    const std::pair<const char*, double> others[] = {
        {"LOW1", 290 + 100}, {"EDGE1", 290 + 2500}, {"HIGH1", 290 + 2500.1}, {"STAT1*", 290 + 10}};
    for (const auto& [atc, alt] : others) {
        EmbeddedObject o;
        o.atcId = atc;
        o.latitude = 50.001;
        o.longitude = 8;
        o.altitudeFt = alt;
        sim.addOwnObject(o);
    }
    startLink();
    userPos();
    rangeScan();
    step(50);
    std::vector<std::string> ground;
    for (const auto& r : takeResults()) {
        ASSERT_EQ(r.kind, SimResultKind::GroundData);
        ground.push_back(sim.aiObject(r.objectId)->atcId);
        EXPECT_DOUBLE_EQ(r.d1, 290);
    }
    EXPECT_EQ(ground, (std::vector<std::string>{"LOW1", "EDGE1"}));

    // hexid 0 (a static counter that wrapped), 10000 static, 10001 live.
    gf_queueCreateAc(request("ST0*", 0, "Static Grey"));
    gf_queueCreateAc(request("ST1*", 10000, "Static Grey"));
    gf_queueCreateAc(request("LIVE1", 10001));
    // Three pending creations with one callsign are matched in the order they were recorded, also
    // after the entries before them have left the list.
    for (std::uint32_t hexid : {20001u, 20002u, 20003u})
        gf_queueCreateAc(request("SAME1", hexid));
    step(100);
    // One added by someone else after the connection.
    EmbeddedObject foreign;
    foreign.atcId = "OTHER9";
    foreign.latitude = 50.002;
    foreign.longitude = 8;
    foreign.altitudeFt = 290 + 9;
    const std::uint32_t foreignId = sim.addOwnObject(foreign);
    // And one whose ATC ID fills its whole text field: it is read no further than the field.
    foreign.atcId = std::string(40, 'Z');
    sim.addOwnObject(foreign);
    // A boat is no aircraft: its ObjectAdded is not recorded.
    EmbeddedObject boat;
    boat.type = SimObjectType::Boat;
    const std::uint32_t boatId = sim.addOwnObject(boat);
    settle();
    EXPECT_EQ(std::count(addedAcIds.begin(), addedAcIds.end(), boatId), 0);
    rangeScan();
    step(50);
    std::vector<std::pair<SimResultKind, std::uint32_t>> created;
    for (const auto& r : takeResults())
        if (r.kind != SimResultKind::GroundData)
            created.emplace_back(r.kind, r.key);
    const std::vector<std::pair<SimResultKind, std::uint32_t>> expected{
        {SimResultKind::StaticCreated, 0},   {SimResultKind::StaticCreated, 10000},
        {SimResultKind::LiveCreated, 10001}, {SimResultKind::LiveCreated, 20001},
        {SimResultKind::LiveCreated, 20002}, {SimResultKind::LiveCreated, 20003}};
    EXPECT_EQ(created, expected);
    EXPECT_TRUE(
        logHas(fmt::format("just spawned, but not by Dorvantine, oid: {}, callsign \"OTHER9\", "
                           "altaboveGnd:9 ft, onground:1, gnd_alt:290 ft ",
                           foreignId)));
    EXPECT_TRUE(logHas("callsign \"" + std::string(32, 'Z') + "\""));
    // Reported once; afterwards it is an ordinary aircraft near the ground.
    rangeScan();
    step(50);
    bool foreignGround = false;
    for (const auto& r : takeResults())
        foreignGround = foreignGround || (r.objectId == foreignId && r.kind == SimResultKind::GroundData);
    EXPECT_TRUE(foreignGround);
}

TEST_F(QueuesTest, CreationFailures) {
    startLink();
    userPos();
    // A title the simulator does not know, and a refused static with hexid 0.
    gf_queueCreateAc(request("BAD1", 30001, "No Such Livery"));
    step(100);
    sim.refuseCreations(1);
    gf_queueCreateAc(request("ST0*", 0, "Static Grey"));
    step(100);
    auto results = takeResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].kind, SimResultKind::CreateFailed);
    EXPECT_EQ(results[0].key, 30001u);
    EXPECT_EQ(results[0].objectId, 0u);
    EXPECT_EQ(results[1].kind, SimResultKind::CreateFailed);
    EXPECT_EQ(results[1].key, 0u);
    EXPECT_TRUE(pendingCreations.empty());

    // A send id that cannot be read is recorded as 0 and matched by an exception with send id 0.
    sim.failCalls(SimCall::GetLastSentPacketId, 1);
    sim.refuseCreations(1);
    gf_queueCreateAc(request("NOID1", 30002));
    step(50);
    EXPECT_TRUE(logHas("===> GetLastSentPacketID"));
    ASSERT_EQ(pendingCreations.size(), 1u);
    EXPECT_EQ(pendingCreations[0].sendId, 0u);
    step(50);
    EXPECT_TRUE(takeResults().empty());  // the simulator's own exception carries the real send id
    sim.injectException(SimException::CreateObjectFailed, 0, 0);
    settle();
    results = takeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].key, 30002u);

    // A failed creation call is logged and counted, and nothing is pending.
    sim.failCalls(SimCall::AICreateNonATCAircraft, 1);
    gf_queueCreateAc(request("FAIL1", 30003));
    step(50);
    EXPECT_TRUE(
        logHas("===> ! Simcon call to create ac in sim failed, hexid:30003, liv: \"Airliner Blue\", callsign: FAIL1"));
    EXPECT_EQ(simRequestErrors.load(), 1);
    EXPECT_TRUE(pendingCreations.empty());
}

TEST_F(QueuesTest, PumpGuards) {
    startLink();
    userPos();
    const std::uint32_t id = createAndFind(request("DLH1", 40001), SimResultKind::LiveCreated);
    ASSERT_NE(id, 0u);
    step(50);

    // A busy mutex at a frame leaves every queue as it was.
    sim.clearCallLog();
    {
        std::lock_guard lock(simConnectMutex);
        clientEventQueue.push_back({id, NAV_LIGHTS_SET, 1});
        removeQueue.push_back(id);
        step(100);
        EXPECT_TRUE(sim.callLog().empty());
        EXPECT_EQ(clientEventQueue.size(), 1u);
        EXPECT_EQ(removeQueue.size(), 1u);
        removeQueue.clear();
        clientEventQueue.clear();
    }

    // A failed event is shown and the next ones still go; a failed FLAPS_SET is released once.
    sim.failCalls(SimCall::TransmitClientEvent, 1);
    queueEvent(id, FLAPS_SET, 2);
    queueEvent(id, GEAR_SET, 0);
    step(50);
    EXPECT_TRUE(logHas("SimConnect TransmitClientEvent: 217 fails"));
    EXPECT_EQ(calls(SimCall::TransmitClientEvent).size(), 2u);
    EXPECT_EQ(calls(SimCall::AIReleaseControl).size(), 1u);
    EXPECT_EQ(sim.aiObject(id)->gear, 0u);

    // At 50 frames per second or fewer a busy mutex drops the tick's positions; above, it waits.
    for (float rate : {50.0f, 50.5f}) {
        SCOPED_TRACE(rate);
        simFrameRate = rate;
        {
            std::lock_guard lock(simConnectMutex);
            posBuffers.writer->clear();
            posBuffers.reader->clear();
        }
        gf_updateAircraft({50, 8, 0, 0, 0, 1000, 0, 0, id});
        std::atomic<bool> holding{false};
        std::thread releaser([&] {
            std::lock_guard lock(simConnectMutex);
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        });
        ASSERT_TRUE(waitFor([&] { return holding.load(); }));
        gf_swapPosBuffers();
        releaser.join();
        std::lock_guard lock(simConnectMutex);
        EXPECT_EQ(posBuffers.reader->size(), rate > 50 ? 1u : 0u);
        EXPECT_TRUE(posBuffers.writer->empty());
    }

    // In the error state the queues empty without a call.
    simErrorState = true;
    sim.clearCallLog();
    gf_queueCreateAc(request("LOST1", 40002));
    gf_queueRemoveAc(id);
    gf_queueNavLights(id, 0);
    gf_updateAircraft({50, 8, 0, 0, 0, 1000, 0, 0, id});
    gf_swapPosBuffers();
    step(50);
    EXPECT_TRUE(sim.callLog().empty());
    std::lock_guard lock(simConnectMutex);
    EXPECT_TRUE(createQueue.empty() && removeQueue.empty() && clientEventQueue.empty() && posBuffers.reader->empty());
}
