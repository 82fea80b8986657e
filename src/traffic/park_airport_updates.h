#pragma once
// The periodic park airport step on the main loop: loading a newly chosen park airport, sorting
// the park-airport list by distance, choosing a park airport, noticing that it went out of sight
// or that a closer one came into sight, and leaving it (saving what was learned).
// (apfSettingsChanged, the mark that the learned file must be written again, is in
// airportdata/park_file_state.h.)
#include <set>
#include <string>

#include "airportdata/apf_data.h"
#include "base/util/geodesy.h"

namespace zeb {

// Main loop thread state of the park airport.
extern bool parkAirportLoadRequested;  // chosen; its file is loaded at the next step
extern int learnedUpdates;             // learning updates since loaded or saved
// One learned change of the stands: counted, and the window's count repainted when it differs.
void gf_countLearnedUpdate();
extern bool softLearningAllowed;                   // soft learning may run at this airport
extern GeoPos lastUserPos;                         // the user position at the previous step
extern std::set<std::string> recentLiveCallsigns;  // live callsigns collected while the plan was made
extern QualityFactors parkQualityFactors;          // of the loaded park file

// The step, every 16 s and once when the main loop begins (showMessages). Exceptions are logged
// and passed on.
void gf_checkForParkAirportUpdates(bool showMessages);

// Chooses a park airport while there is none: on the ground the closest airport with a park
// file, in the air the first list entry within AIRPORT_RANGE below AIRPORT_HEIGHT.
void lf_chooseParkAirport(const GeoPos& pos, bool showMessages);
// In the air: drops the park airport when out of sight, or when the first list entry is in
// sight and at most as far.
void lf_checkParkAirportInSight(const GeoPos& pos);
// Locks the parking controls and starts collecting the live callsigns in range.
void lf_startStaticParking(bool showMessage);
// Moves the collected live callsigns into recentLiveCallsigns.
void lf_takeOverLiveCallsigns();
// Loads the park airport's stands; "" on success, else the error text.
std::string lf_readParkedFile();

// Removes the static aircraft and the aircraft at stands of the park airport, leaves the
// airport and applies a changed MAX_LIVE.
void gf_dropParkAirport();
// Saves the learned file when needed and clears the park airport's state.
void lf_leaveParkAirport();

}  // namespace zeb
