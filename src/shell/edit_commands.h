#pragma once
// What Enter does in the main window's edit fields: the text is read, tested, clamped or
// rejected, stored, saved, answered on the message line and written back into the field, and
// then the setting's own follow-up runs (a hand-over to the main loop, a restart).
#include <string>

#include "airportdata/airport_table.h"

namespace zeb {

// Makes icao the destination: saved, shown, "New destination: {}" (logged), handed to the
// traffic manager (directly when no main loop runs yet, from the start-up thread; else through
// the main loop), and the Re-read button disabled.
void lf_setDestination(const std::string& icao, const Airport& airport, bool direct);

}  // namespace zeb
