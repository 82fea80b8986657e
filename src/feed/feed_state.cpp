#include "feed/feed_state.h"

namespace zeb {

std::atomic<bool> rtOnThisPc{false};
std::atomic<bool> readerErrorFlag{false};
std::atomic<bool> scanNowFlag{true};
std::atomic<int> trafficStatus{static_cast<int>(FeedStatus::Stopped)};
std::atomic<int> weatherStatus{static_cast<int>(FeedStatus::Stopped)};

}  // namespace zeb
