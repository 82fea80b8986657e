/*
 * Defines the process-wide feed atomics; only scanNowFlag starts true, and both statuses start as
 * Stopped.
 */
#include "feed/feed_state.h"

namespace zeb {

std::atomic<bool> rtOnThisPc{false};
std::atomic<bool> readerErrorFlag{false};
std::atomic<bool> scanNowFlag{true};
std::atomic<FeedStatus> trafficStatus{FeedStatus::Stopped};
std::atomic<FeedStatus> weatherStatus{FeedStatus::Stopped};

}  // namespace zeb
