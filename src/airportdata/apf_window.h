#pragma once
// What the park file reader shows in the main window's park band, and the per-airport settings a
// learned file applies to the settings and their controls (never saved into parameters.xml).
// Callable from any thread; the window repaints on its own thread.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace zeb {

// The stand count, airport name, publisher, handmade mark, RT traffic week and quality text of the
// loaded park file, the park band repainted.
struct ParkBandValues {
    std::uint64_t standCount = 0;
    std::string airportName;
    std::string publisher;
    bool handmade = false;
    std::uint32_t trafficWeek = 0;
    std::string qualityText;
};
void gf_showParkBand(const ParkBandValues& values);

// The per-airport settings a learned file holds, each logged "{:24}: {}" when taken: LEARN_SOFT,
// MAX_LIVE (-1 when absent), LATERAL_RANGE, AUTO_RANGE, PARK_FAKE, WEEK, PARK_SOFT,
// parking_percentage (30 when absent, limited to 0..100), INITIAL_LOAD_ONLY, MAX_FIT (0..47, with
// MAX_FIT_FL following).
void lf_applyLearnedSettings(const pugi::xml_document& doc);
// An airport without a learned file: parking_percentage 30, its field refreshed and disabled.
void lf_resetParkingPercentage();

}  // namespace zeb
