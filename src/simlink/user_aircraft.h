#pragma once
// The user aircraft as the simulator reports it: its data (kept on the simulator link thread,
// copied to other threads under userAcMutex), the one-second tick of the main loop, the
// on-ground state, the simulator time and the user aircraft's object id.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "simlink/sim_vocabulary.h"

namespace zeb {

// The epoch seconds of a simulator date: ZULU YEAR, ZULU DAY OF YEAR (1 January is day 0) and
// ZULU TIME in seconds after midnight, by the Gregorian calendar.
std::int64_t gf_zuluEpochSeconds(std::int64_t year, std::int64_t dayOfYear, std::int64_t secondsOfDay);

// The position the simulator reports before a flight runs: latitude in [0, 0.0009] and
// longitude in [0, 0.05] degrees, bounds included. Never taken as real.
bool gf_inZeroBox(double latitude, double longitude);

// The link's own copy of the last position reply; written on the link thread under userAcMutex.
extern UserAcData userAcData;
// Guards userAcData and userHalfWingSpan for readers on other threads.
extern std::mutex userAcMutex;
// The user aircraft is on the ground (last once-a-second reply); valid only once the user
// position has left the zero box.
extern std::atomic<bool> userOnGround;
extern std::atomic<bool> userOnGroundValid;
// Set by every once-a-second reply; the main loop clears it with one compare-and-exchange and
// counts a second.
extern std::atomic<bool> oneSecondTick;
// The simulator's UTC time in epoch seconds, computed while RealTraffic's professional edition
// is connected; 0 until then and again after a restart.
extern std::atomic<std::int64_t> simTimeEpoch;
// The user aircraft's object id; 2 until the first position reply. No AI operation touches an
// object id at or below it.
extern std::atomic<std::uint32_t> userObjectId;
// The stand the user aircraft stood at, at the last position reply (link thread only).
extern std::string lastUserStand;

// Copies taken under userAcMutex.
UserAcData gf_userAcCopy();
std::optional<double> gf_userHalfWingSpanCopy();

// Unless the link is in its error state, asks the simulator for a new position sample (under
// simConnectMutex); returns a copy of the last sample received, not of the one just asked for.
UserAcData gf_requestUserAcPos();
// Asks once for the user aircraft's title and then its model (under simConnectMutex).
void gf_requestUserAcTitleModel();
// Asks for SIM ON GROUND of the user aircraft every second (under simConnectMutex); the
// replies drive oneSecondTick. False (logged, counted) when the request fails.
bool gf_requestUserOnGround();

}  // namespace zeb
