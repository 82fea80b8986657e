#pragma once
// Services of the traffic manager for the main window and the MAX_LIVE limit (main loop thread).
#include <cstddef>

namespace zeb {

// The live aircraft that count against MAX_LIVE: those in the simulator and those whose creation
// was handed to the link.
std::size_t lf_maxLiveCount();

// The MAX_LIVE rule for a spawn candidate candidateNm from the user: true when the candidate is
// to be dropped; false when an aircraft in the simulator more than 0.1 nm farther (the farthest)
// was removed instead.
bool lf_removeFarthestLive(double candidateNm);

// Applies MAX_LIVE's value in force (-1: no limit; a park airport's learned file may have set it):
// removes the live aircraft in the simulator farthest from the user until no more than that many
// count against the limit.
void gf_applyMaxLive();

}  // namespace zeb
