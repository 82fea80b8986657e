#pragma once
// The hand-over between the traffic manager and the simulator link thread: the queues the main
// loop fills under simConnectMutex, which the frame pump empties into simulator calls at every
// Frame event, and the results that come back to the traffic manager.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim_api.h"
#include "simlink/sim_vocabulary.h"

namespace zeb {

// The pose of one AI object for one frame. The first eight fields are the data block of
// DEF_AI_POS and are sent as they stand.
struct AiPosRecord {
    double latitude = 0;       // degrees
    double longitude = 0;      // degrees
    double pitch = 0;          // radians
    double bank = 0;           // radians
    double heading = 0;        // true heading, radians
    double altitude = 0;       // feet
    double verticalSpeed = 0;  // feet per second
    double trueAirspeed = 0;   // knots
    std::uint32_t objectId = 0;
};
static_assert(offsetof(AiPosRecord, objectId) == AI_POS_BLOCK_SIZE, "the pose block is the first 64 bytes");

// One AI aircraft to create.
struct AiCreateRequest {
    SimInitPosition initPos;       // angles in degrees, as the simulator takes them
    std::string callsign;          // the tail number, and so the ATC ID of the new object
    std::string_view liveryTitle;  // view into the livery index
    std::uint32_t hexid = 0;       // up to 10000 for static parked aircraft, above for live ones
};

// One client event for one object.
struct ClientEventCmd {
    std::uint32_t objectId = 0;
    std::uint32_t eventId = 0;  // 206..222
    std::uint32_t data = 0;
};

// A creation that was sent and whose object has not been found yet.
struct PendingCreation {
    std::uint32_t sendId = 0;  // packet id of the creation request, 0 when it could not be read
    std::uint32_t hexid = 0;
    std::string callsign;
};

enum class SimResultKind : std::int32_t {
    LiveCreated = 0,    // key hexid, d2 height above ground
    StaticCreated = 1,  // key hexid
    ObjectRemoved = 2,
    GroundData = 3,    // key SIM ON GROUND (0/1), d1 ground altitude, d2 height above ground
    StaticCg = 4,      // d1 static CG to ground (ft), d2 static pitch (rad)
    CreateFailed = 6,  // key hexid, object id 0
};

// A message from the simulator link to the traffic manager.
struct SimResult {
    std::uint32_t objectId = 0;
    std::uint32_t key = 0;  // a hexid for the creation kinds: unsigned like every hexid
    std::int32_t waitCount = 0;
    SimResultKind kind = SimResultKind::LiveCreated;
    double d1 = 0;
    double d2 = 0;
};

// Light states of one aircraft, in the order the lights are queued.
struct AcLights {
    std::int32_t nav = 0, beacon = 0, landing = 0, taxi = 0, strobes = 0, logo = 0, cabin = 0;
};

// Double buffer of positions: the main loop fills the writer half during its tick, the frame
// pump sends and empties the reader half. The swap and the reader half are guarded by
// simConnectMutex; the writer half belongs to the main loop between two swaps.
struct PosBuffers {
    std::array<std::vector<AiPosRecord>, 2> halves;
    std::vector<AiPosRecord>* writer = &halves[0];
    std::vector<AiPosRecord>* reader = &halves[1];
};

// Guards clientEventQueue, createQueue, removeQueue, the reader half of posBuffers and its swap,
// simLinkIdle, the connection handle, and every simulator request made outside the link thread.
extern std::mutex simConnectMutex;
// Set by the link thread when it turns its Frame event off because every queue stayed empty;
// cleared by the first producer that queues work after that, which wakes the link's wait
// (gf_wakeIdleLink). Under simConnectMutex.
extern bool simLinkIdle;
extern PosBuffers posBuffers;
extern std::vector<ClientEventCmd> clientEventQueue;
extern std::vector<AiCreateRequest> createQueue;
extern std::vector<std::uint32_t> removeQueue;
// Link thread only.
extern std::vector<PendingCreation> pendingCreations;
extern std::vector<std::uint32_t> addedAcIds;
// Guarded by simResultsMutex; drained by the traffic manager every tick.
extern std::mutex simResultsMutex;
extern std::vector<SimResult> simResults;

// Wakes the link's wait when its frames are off (simLinkIdle), so that they come back and what
// was queued goes out at the next frame; with frames on it only tests the flag. Every producer
// calls it under simConnectMutex after queueing.
void gf_wakeIdleLink();
// Appends a copy to the writer half of posBuffers (main loop; no lock; gf_swapPosBuffers wakes
// the link). An allocation failure is logged and passed on.
void gf_updateAircraft(const AiPosRecord& pos);
// Appends under simConnectMutex.
void gf_queueCreateAc(const AiCreateRequest& request);
void gf_queueRemoveAc(std::uint32_t objectId);
// Seven events under one lock: nav, beacon, landing, taxi, strobes, logo, cabin.
void gf_queueLights(std::uint32_t objectId, const AcLights& lights);
void gf_queueNavLights(std::uint32_t objectId, std::int32_t state);
void gf_queueCabinLights(std::uint32_t objectId, std::int32_t state);
// Appends under simResultsMutex; any thread.
void gf_pushSimResult(const SimResult& result);
// Main loop: the results queued since its last call, oldest first, in a buffer that stays the
// caller's until its next call. That call gives the buffer back to simResults emptied, so that
// the two buffers take turns and neither side allocates while the results stay few.
std::vector<SimResult>& gf_takeSimResults();

// The swap at the end of the traffic manager's tick: with simConnectMutex free at once the halves
// swap, the new writer half is emptied and a reader half with positions wakes an idle link; when
// it is busy and the simulator runs at 50 frames per second or fewer, this tick's positions are
// dropped instead of waiting; above 50 the swap waits.
void gf_swapPosBuffers();
// Empties both halves under simConnectMutex (the simulator stopped running).
void gf_clearPosBuffers();

}  // namespace zeb
