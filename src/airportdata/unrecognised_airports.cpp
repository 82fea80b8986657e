#include "airportdata/unrecognised_airports.h"

#include <fmt/format.h>

#include "airportdata/scan_log.h"

namespace zeb {

std::atomic<int> tbloAirportCount{0};

void lf_handleUnrecognisedAirport(const std::filesystem::path& bglPath) {
    gf_addScanLogLine(fmt::format("\n==> Not recognised airport {}", bglPath.string()));
}

}  // namespace zeb
