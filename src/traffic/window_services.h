#pragma once
// Services of the traffic manager for the main window and the MAX_LIVE limit (main loop thread):
// the object id of a callsign, the list file Callsign2ObjectId.txt, the removal of the farthest
// aircraft and the stand names of the log lines.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zeb {

struct LiveAc;

// The object id last found for the CALLSIGN_2_OBJECTID field (0: none), shown "= {}" beside it
// (mainWindow.objectIdText); both are cleared when that aircraft leaves the simulator.
extern std::int32_t shownObjectId;

// Looks the callsign typed into CALLSIGN_2_OBJECTID up among the live aircraft in the simulator:
// shows "= ID", or empties the shown id and shows "callsign \"{}\" is unknown" (logged).
void gf_findCallsignObjectId();
// Writes Callsign2ObjectId.txt in the working folder: one line per live aircraft in the
// simulator (lf_callsignObjectIdLine), sorted; silently nothing when it cannot be written.
void gf_writeCallsignObjectIds();
// "Gnd"/"Air", the callsign padded to 9, operator, type, ": " object id, and "Parked at STAND"
// when parked.
std::string lf_callsignObjectIdLine(const LiveAc& ac);

// "sid==0?" for 0, the id of the stand with that number, "unknown" when there is none.
std::string gf_standName(std::int32_t standNumber);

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
