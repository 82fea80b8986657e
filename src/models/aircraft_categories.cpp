/*
 * Maps a category number to its name through a fixed table, testing the range before the cast to
 * std::size_t so that a negative number throws instead of becoming a huge index.
 */
#include "models/aircraft_categories.h"

#include <array>
#include <stdexcept>

namespace zeb {

std::string_view gf_categoryName(std::int32_t category) {
    static constexpr std::array<std::string_view, 6> names{"Light", "Buzjets",  "Large",
                                                           "Heavy", "HighPerf", "Rotorcraft"};
    if (category < 0 || category >= static_cast<std::int32_t>(names.size()))
        throw std::out_of_range("gf_categoryName: no category " + std::to_string(category));
    return names[static_cast<std::size_t>(category)];
}

}  // namespace zeb
