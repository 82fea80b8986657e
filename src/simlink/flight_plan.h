#pragma once
// The minimal flight plans given to new live aircraft: one "{object id}.pln" file per aircraft in
// %APPDATA%\Dorvantine\orig_dest, holding its flight type, departure and destination.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zeb {

// The flight-plan folder, set by gf_createFlightPlanFolder.
std::filesystem::path gf_flightPlanFolder();
// Sets the folder's path, creates %APPDATA%\Dorvantine and the folder when missing; true when the
// folder exists. A failed status query or creation throws the file-system error.
bool gf_createFlightPlanFolder();
// "{}.pln" of the object id.
std::string gf_flightPlanFileName(std::int32_t objectId);
// Writes the eight lines of the plan, replacing the file: "IFR" for the categories 1, 2, 3
// (business jets, large, heavy), "VFR" for the others. Origin and destination are XML-escaped.
// False when the file cannot be opened.
bool gf_writeFlightPlan(const std::filesystem::path& path, int category, std::string_view origin,
                        std::string_view destination);
// The same for an aircraft record: its category, origin and destination.
template <typename Aircraft>
bool gf_writeFlightPlan(const std::filesystem::path& path, const Aircraft& aircraft) {
    return gf_writeFlightPlan(path, static_cast<int>(aircraft.category), aircraft.origin, aircraft.destination);
}
// Removes the folder with everything in it; true when it no longer exists. Errors are logged.
bool gf_removeFlightPlanFolder();

}  // namespace zeb
