#pragma once
// Who one aircraft of the traffic manager is: its identity and what the livery matcher reads and
// writes of it. Built once per aircraft and kept in its simulator record; touched only on the
// main loop thread.
#include <cstdint>

#include "models/ac_identity.h"
#include "models/title_view.h"

namespace zeb {

struct AcProfile : AcIdentity {
    std::int32_t category = 2;  // AcCategory 0..5 of the type (gf_modelCategory)
    bool cargo = false;         // the aircraft flies cargo: cargo liveries are looked for first
    TitleView liveryTitle;      // the chosen livery; empty = no livery
    bool fsltl = false;         // the title contains "FSLTL_" (live aircraft, set by the matcher)
    std::uint32_t hexid = 0;    // the feed's number (above 10000); up to 10000 for static aircraft

    // The simulator refused to create this aircraft under its title: shows it on the message
    // line, records the title (never given out again) and the model for the matching summary.
    // From the 20th refusal of the process on, throws UserErrorException 81, which ends the
    // traffic run (models/livery_failures.cpp).
    void liveryNotCreated() const;
};

}  // namespace zeb
