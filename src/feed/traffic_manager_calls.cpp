/*
 * Gives each feed call a working default, so none starts null.
 */
#include "feed/traffic_manager_calls.h"

namespace zeb {

FeedTrafficCalls feedTrafficCalls{
    [] { return std::int32_t{0}; },
    [] { return false; },
    [] { return UserAcData{}; },
    [] {},
};

}  // namespace zeb
