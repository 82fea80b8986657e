#pragma once
// Services of the traffic manager for the main window and the MAX_LIVE limit (main loop thread).

namespace zeb {

// The MAX_LIVE rule for a spawn candidate candidateNm from the user: true when the candidate is
// to be dropped; false when an aircraft in the simulator more than 0.1 nm farther (the farthest)
// was removed instead.
bool lf_removeFarthestLive(double candidateNm);

}  // namespace zeb
