/*
 * Turns an aircraft's type into its flight constants. The constructor looks up span and category,
 * then reads one table after another at the category's index. setLiveConstants works from the
 * category already stored, so on a default-built profile it reads index 2, the Large column.
 */
#include "models/ac_profile.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "base/util/geodesy.h"
#include "base/util/string_helpers.h"
#include "models/model_database.h"

namespace zeb {

namespace {

// One value per category: Light, Buzjets, Large, Heavy, HighPerf, Rotorcraft.
template <typename T>
using PerCategory = std::array<T, 6>;

constexpr PerCategory<std::int32_t> kFlareTicks{250, 300, 400, 450, 150, 100};
constexpr PerCategory<std::int32_t> kTouchdownTicks{250, 300, 350, 450, 150, 100};
constexpr PerCategory<std::int32_t> kRotationTicks{100, 200, 200, 250, 100, 100};
constexpr PerCategory<std::int32_t> kClimbPitchTicks{200, 250, 300, 400, 200, 100};
constexpr PerCategory<double> kRotationPitchDeg{-9.0, -8.0, -6.0, -5.0, -6.0, -20.0};
constexpr PerCategory<double> kClimbPitchDeg{-15.0, -18.0, -16.5, -12.5, -20.0, -30.0};
constexpr PerCategory<double> kTurnRateDeg{0.15, 0.1, 0.07, 0.05, 0.1, 0.2};
constexpr PerCategory<double> kMaxClimbStep{0.5, 0.75, 0.6, 0.5, 1.0, 0.75};
constexpr PerCategory<double> kPushbackSpeed{5.0, 4.5, 4.0, 3.0, 4.5, 5.0};

template <typename T>
T lf_ofCategory(const PerCategory<T>& table, std::int32_t category) {
    // The range test comes before the cast to std::size_t, where a negative category would become
    // a huge index.
    if (category < 0 || category >= static_cast<std::int32_t>(table.size()))
        throw std::out_of_range("no constants for aircraft category " + std::to_string(category));
    return table[static_cast<std::size_t>(category)];
}

}  // namespace

// The base takes over the identity first, so type in the body means this object's own member. The
// identity parameter has been moved from by then and must not be read again.
AcProfile::AcProfile(AcIdentity&& identity) : AcIdentity(std::move(identity)) {
    halfSpan = gf_halfWingspan(type);
    category = static_cast<std::int32_t>(gf_modelCategory(type));
    flareTicks = lf_ofCategory(kFlareTicks, category);
    touchdownTicks = lf_ofCategory(kTouchdownTicks, category);
    rotationTicks = lf_ofCategory(kRotationTicks, category);
    climbPitchTicks = lf_ofCategory(kClimbPitchTicks, category);
    // The tables hold degrees and the fields radians: category 3 starts from -5.0 degrees, about
    // -0.087 rad, before the random change. Nose up is negative.
    rotationPitch = gf_randomPercent(lf_ofCategory(kRotationPitchDeg, category), 2.5) * degToRad;
    climbPitch = gf_randomPercent(lf_ofCategory(kClimbPitchDeg, category), 5.0) * degToRad;
}

void AcProfile::setLiveConstants() {
    turnRateStd = lf_ofCategory(kTurnRateDeg, category) * degToRad;
    // The current rate starts at the standard one, which stays available in turnRateStd.
    turnRate = turnRateStd;
    maxClimbStep = lf_ofCategory(kMaxClimbStep, category);
    pushbackSpeed = lf_ofCategory(kPushbackSpeed, category);
}

}  // namespace zeb
