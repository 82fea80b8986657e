#pragma once
// The names of the aircraft categories.
// Placeholder until the aircraft identity texts are built: only the category names are here.
#include <cstdint>
#include <string_view>

namespace zeb {

// "Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft" for 0..5; any other value throws
// std::out_of_range.
std::string_view gf_categoryName(std::int32_t category);

}  // namespace zeb
