#pragma once
// Liveries that went wrong: titles the simulator refused to create (never given out again,
// error 81 at the 20th), aircraft for which no livery was found, and the matching reports
// written to Log.txt.
//
// Everything here is changed on the main loop thread (the traffic manager's reset at a restart
// runs on the FinalExit thread after the main loop has ended) and read by the reports on the
// main loop thread or, at a final exit, on the FinalExit thread; no lock guards it.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "models/title_view.h"

namespace zeb {

// Copies of the refused titles, one per refusal, in order; never emptied, so a refused title is
// recognised after the livery index has been cleared and built again.
extern std::vector<std::string> failedTitles;
// "<type> <operator>" of each refusal.
extern std::vector<std::string> failedModels;
// AcIdentity::oprTypeRegText of the live aircraft without a livery, ascending. The traffic
// manager inserts and looks up; its reset and the MATCHING_DEPTH raise empty it.
extern std::set<std::string> unmatchedAc;
// Live matches per step 1..6 (index 0 is step 1), since the process started.
extern std::array<std::int32_t, 6> matchStepCounts;

// True when the title was refused by the simulator (text comparison).
bool gf_isFailedTitle(TitleView title);

// The refused models, sorted, without duplicates, each after two blanks (sorts failedModels).
std::vector<std::string> gf_failedModelLines();

// With LOG on and unmatchedAc not empty: "No match found for: " and the set, one per line.
void gf_logUnmatchedAc();
// The banner "live traffic livery matching summary", the matches per step, the refused models
// and a closing line of stars, whatever LOG says.
void gf_logMatchingSummary();

}  // namespace zeb
