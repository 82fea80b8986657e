#include "feed/feed_state.h"

namespace zeb {

std::atomic<double> latestFeedTime{0.0};
std::atomic<bool> rtProfessional{false};

}  // namespace zeb
