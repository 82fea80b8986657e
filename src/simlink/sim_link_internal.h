#pragma once
// The handlers of the simulator link thread that the link's own files share: dispatch, the frame
// pump, the data replies. Only the link's files include this header; every one of these runs on
// the SimClient thread (inside the dispatch) unless said otherwise.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/sim/sim_api.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_vocabulary.h"

namespace zeb {

void lf_simDispatch(const SimRecv* message, std::uint32_t size, void* context);
void lf_setupSimConnect();
// Frame pump (every Frame event); false when every queue was empty.
bool gf_sendSimQueues();
// The link's frames going off: marks the queues idle (simLinkIdle) when every one is empty, so
// that the next producer wakes the link; false when one holds work.
bool gf_markSimQueuesIdle();
// While the link's frames are off: true, and the idle mark cleared, when a queue holds work
// (also work queued without a wake, which the link finds at its next wake-up).
bool gf_simQueuesHoldWork();
// Under simConnectMutex, from the frame pump.
void lf_createAc(const AiCreateRequest& request);
void lf_removeAc(std::uint32_t objectId);
// Takes the new object's control from the simulator's AI and queues its three freezes (under
// simConnectMutex).
void gf_freezeNewAc(std::uint32_t objectId);
// The data replies (sim_data_replies.cpp): every block read as its definition's struct.
void gf_onSimObjectData(const SimRecvObjectData& message);
void gf_onAcInRange(const SimRecvObjectDataByType& message);
// What the replies tell of the user aircraft.
void gf_onUserAcPos(UserAcData data, std::uint32_t objectId);
void gf_onUserOnGround(bool onGround);
void gf_onUserAcTitle(const std::string& text);
void gf_onUserAcModel(const std::string& model);
void gf_storeUserStand();
// Empties every queue and gives the position buffers' halves their first roles (restart).
void gf_resetSimQueues();
// Forgets the user aircraft's data, title, stand and span, and the simulator time (restart).
void gf_resetUserAc();

// The data block of a reply as the struct of its definition; nothing when the block is shorter.
template <typename Block>
std::optional<Block> gf_readBlock(const SimRecvObjectData& message) {
    static_assert(std::is_trivially_copyable_v<Block>);
    if (!message.data || message.dataSize < sizeof(Block))
        return std::nullopt;
    Block block;
    std::memcpy(&block, message.data, sizeof(Block));
    return block;
}

}  // namespace zeb
