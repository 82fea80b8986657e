#pragma once
// The current park airport as other subsystems see it.
// (First version: only the loaded flag, which the traffic reader tests.)
#include <atomic>

namespace zeb {

// The park airport's park file has been read.
extern std::atomic<bool> parkAirportLoaded;

}  // namespace zeb
