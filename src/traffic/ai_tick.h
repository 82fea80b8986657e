#pragma once
// The traffic manager's tick: the AI tick count of its 10 ms work, its copy of the user aircraft,
// and the handling of the simulator link's results.
// (First version: the tick counts, follows the user aircraft every 100 ticks, sends the user
// position to RealTraffic and lets the queued traffic records go, until the traffic manager
// takes them.)
#include <atomic>
#include <cstdint>

#include "simlink/user_aircraft.h"

namespace zeb {

// Count of the traffic manager's ticks, one per 10 ms while the simulator runs; 0 at program
// start, never reset by a restart. Every due tick of a position report refers to it.
extern std::atomic<std::int32_t> aiTick;

// The traffic manager's copy of the user aircraft's data: written by the wait for the simulator
// and every 100 ticks from the simulator link's copy; read on the start-up and main loop thread.
extern UserAcData userAc;

// One tick while the simulator runs (main loop thread): the simulator results, then (first
// version) every 100th tick the user aircraft's data and position; the traffic records queued
// meanwhile are dropped so that the queue stays short.
void gf_updateAI();

// Handles every queued simulator result under simResultsMutex. (First version: the results
// are taken and dropped.) A std::exception is logged "gf_SimCommands: {}" and thrown on.
void gf_SimCommands();

}  // namespace zeb
