// The data blocks the simulator sends back for the link's requests: each read once as the struct
// of its definition and handed to what it tells of (the user aircraft, a new AI object, the
// ground under the aircraft in range). Link thread only.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/message_line.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_link_internal.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_vocabulary.h"
#include "simlink/user_aircraft.h"

namespace zeb {

namespace {

// Aircraft higher above the ground than this give no ground data.
constexpr double maxGroundDataHeightFt = 2500;

// A text field: its bytes up to the first NUL, never past the field.
template <std::size_t N>
std::string lf_fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// A text block of variable length: its bytes up to the first NUL, never past the block.
std::string lf_blockText(const SimRecvObjectData& message) {
    if (!message.data)
        return {};
    const char* p = reinterpret_cast<const char*>(message.data);
    return std::string(p, strnlen(p, message.dataSize));
}

std::string lf_formatJustSpawned(std::uint32_t objectId, std::string_view atcId, const AcInRangeBlock& b) {
    return fmt::format(
        "just spawned, but not by {}, oid: {}, callsign \"{}\", altaboveGnd:{:.0f} ft, onground:{}, "
        "gnd_alt:{:.0f} ft ",
        simClientName, objectId, atcId, b.altAboveGround, b.onGround, b.groundAltitude);
}

// An object the simulator announced as added: one of ours when a recorded creation has its
// callsign (the first of them; erased in place so that the order of the others stays).
void lf_onAddedAc(std::uint32_t objectId, const std::string& atcId, const AcInRangeBlock& b) {
    const auto p = atcId.empty() ? pendingCreations.end()
                                 : std::find_if(pendingCreations.begin(), pendingCreations.end(),
                                                [&](const PendingCreation& c) { return c.callsign == atcId; });
    if (p == pendingCreations.end()) {
        gf_showMessage(lf_formatJustSpawned(objectId, atcId, b), true);
        return;
    }
    const std::uint32_t hexid = p->hexid;
    pendingCreations.erase(p);
    gf_freezeNewAc(objectId);
    const bool isStatic = hexid <= 10000;
    gf_pushSimResult({objectId, hexid, 0, isStatic ? SimResultKind::StaticCreated : SimResultKind::LiveCreated, 0,
                      isStatic ? 0 : b.altAboveGround});
}

}  // namespace

void gf_onAcInRange(const SimRecvObjectDataByType& message) {
    if (message.requestId != REQ_AC_IN_RANGE)
        return;
    const std::uint32_t objectId = message.objectId;
    if (objectId <= userObjectId)
        return;
    const auto block = gf_readBlock<AcInRangeBlock>(message);
    if (!block)
        return;  // a block too short for its definition
    const std::string atcId = lf_fieldText(block->atcId);

    const auto added = std::find(addedAcIds.begin(), addedAcIds.end(), objectId);
    if (added != addedAcIds.end()) {
        *added = addedAcIds.back();
        addedAcIds.pop_back();
        lf_onAddedAc(objectId, atcId, *block);
        return;
    }
    if (block->altAboveGround <= maxGroundDataHeightFt && !(!atcId.empty() && atcId.back() == '*'))
        gf_pushSimResult({objectId, static_cast<std::uint32_t>(block->onGround), 0, SimResultKind::GroundData,
                          block->groundAltitude, block->altAboveGround});
}

void gf_onSimObjectData(const SimRecvObjectData& m) {
    switch (m.requestId) {
        case REQ_STATIC_CG:
            if (const auto b = gf_readBlock<StaticCgBlock>(m))
                gf_pushSimResult({m.objectId, 0, 0, SimResultKind::StaticCg, b->cgToGround, b->pitch});
            break;
        case REQ_USER_TITLE:
            gf_onUserAcTitle(lf_blockText(m));
            break;
        case REQ_USER_MODEL: {
            const auto b = gf_readBlock<AtcModelBlock>(m);
            gf_onUserAcModel(b ? lf_fieldText(b->model) : std::string());  // a short block tells no model
            break;
        }
        case REQ_USER_ON_GROUND:
            if (const auto b = gf_readBlock<OnGroundBlock>(m))
                gf_onUserOnGround(b->onGround != 0);
            break;
        case REQ_USER_POS:
            if (const auto b = gf_readBlock<UserAcData>(m))
                gf_onUserAcPos(*b, m.objectId);
            break;
        default:
            break;
    }
}

}  // namespace zeb
