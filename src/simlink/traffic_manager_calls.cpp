/*
 * Do-nothing defaults: every position has no stand, and reservations are dropped.
 */
#include "simlink/traffic_manager_calls.h"

namespace zeb {

SimLinkTrafficCalls simLinkTrafficCalls{
    [](const GeoPos&) { return std::string(); },
    [](const std::string&) {},
};

}  // namespace zeb
