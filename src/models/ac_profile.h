#pragma once
// Who one aircraft of the traffic manager is and how it flies: its identity, what the livery
// matcher reads and writes of it, and the per-category constants of its takeoff, landing and
// ground motion. Built once per aircraft and kept in its simulator record; touched only on the
// main loop thread.
#include <cstdint>

#include "models/ac_identity.h"
#include "models/title_view.h"

namespace zeb {

struct AcProfile : AcIdentity {
    AcProfile() = default;
    // Moves the identity out of the record (a TrafficRecord or a static parking entry) and looks
    // up the type's span and category, then the category's takeoff and landing constants (the
    // two pitches changed at random by 2.5 and 5 per cent). Throws std::out_of_range for a
    // category without constants. The live-only fields stay 0 (setLiveConstants).
    explicit AcProfile(AcIdentity&& identity);

    // The live aircraft's ground constants of its category: turnRateStd, turnRate,
    // maxClimbStep, pushbackSpeed. Throws std::out_of_range like the constructor.
    void setLiveConstants();

    std::int32_t category = 2;    // AcCategory 0..5 of the type (gf_modelCategory)
    double halfSpan = 0;          // nm
    double staticCgHeight = 0;    // ft, as the simulator reports it for the object
    double staticPitch = 0;       // rad, as reported
    double rotationPitch = 0;     // rad, pitch at the end of the takeoff rotation
    double climbPitch = 0;        // rad, pitch of the initial climb
    double turnRateStd = 0;       // rad per tick, live aircraft only
    double turnRate = 0;          // rad per tick of the current ground leg
    double maxClimbStep = 0;      // ft per tick, live aircraft only
    double pushbackSpeed = 0;     // kt, live aircraft only
    TitleView liveryTitle;        // the chosen livery; empty = no livery
    std::uint32_t hexid = 0;      // the feed's number (above 10000); up to 10000 for static aircraft
    std::int32_t flareTicks = 0;  // duration of the flare pitch change
    std::int32_t touchdownTicks = 0;
    std::int32_t rotationTicks = 0;
    std::int32_t climbPitchTicks = 0;
    bool cargo = false;  // the aircraft flies cargo: cargo liveries and stands are looked for first
    bool fsltl = false;  // the title contains "FSLTL_" (live aircraft, set by the matcher)

    // The simulator refused to create this aircraft under its title: shows it on the message
    // line, records the title (never given out again) and the model for the matching summary.
    // From the 20th refusal of the process on, throws UserErrorException 81, which ends the
    // traffic run (models/livery_failures.cpp).
    void liveryNotCreated() const;
};

}  // namespace zeb
