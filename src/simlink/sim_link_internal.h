#pragma once
// The handlers of the simulator link thread that the link's own files share: dispatch, the frame
// pump, the data replies. Only the link's files include this header; every one of these runs on
// the SimClient thread (inside the dispatch) unless said otherwise.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sim/sim_api.h"
#include "simlink/sim_queues.h"

namespace zeb {

void lf_simDispatch(const SimRecv* message, std::uint32_t size, void* context);
void lf_setupSimConnect();
// Frame pump (every Frame event).
void lf_sendSimQueues();
// Under simConnectMutex, from the frame pump.
void lf_createAc(const AiCreateRequest& request);
void lf_removeAc(std::uint32_t objectId);
void lf_freezeNewAc(std::uint32_t objectId);
void lf_onAcInRange(const SimRecvObjectDataByType& message);
std::string lf_formatJustSpawned(std::uint32_t objectId, std::string_view atcId, double altAboveGround,
                                 std::int64_t onGround, double groundAltitude);
void lf_onSimObjectData(const SimRecvObjectData& message);
void lf_storeUserStand();
void lf_onUserAcTitle(const SimRecvObjectData& message);
void lf_onUserAcModel(const SimRecvObjectData& message);
// Empties every queue and gives the position buffers' halves their first roles (restart).
void lf_resetSimQueues();
// Forgets the user aircraft's data, title, stand and span (restart).
void lf_resetUserAc();

// A text field of a data block: at most max bytes from offset, ending at the first NUL, never
// past the block's end.
std::string gf_blockText(const SimRecvObjectData& message, std::size_t offset, std::size_t max);
// A number of a data block; false when the block is too short for it.
template <typename T>
bool gf_blockValue(const SimRecvObjectData& message, std::size_t offset, T& value);

}  // namespace zeb

#include <cstring>

template <typename T>
bool zeb::gf_blockValue(const SimRecvObjectData& message, std::size_t offset, T& value) {
    if (!message.data || offset + sizeof(T) > message.dataSize)
        return false;
    std::memcpy(&value, message.data + offset, sizeof(T));
    return true;
}
