/*
 * Keeps the path of one folder for small XML flight plans and creates, fills and removes it.
 * gf_createFlightPlanFolder has to run first, since until then the stored path is empty. The path
 * is shared under a mutex, but the disk work runs outside the lock. gf_writeFlightPlan takes a
 * full path from its caller and doesn't consult the stored folder.
 */
#include "simlink/flight_plan.h"

#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "base/folders.h"
#include "base/log.h"
#include "platform/os/text_mode.h"

namespace zeb {

namespace {

std::mutex flightPlanFolderMutex;
std::filesystem::path flightPlanFolder;

// The feed's texts go into the XML as character data: the five markup characters are escaped.
std::string lf_xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::filesystem::path gf_flightPlanFolder() {
    std::lock_guard lock(flightPlanFolderMutex);
    return flightPlanFolder;
}

bool gf_createFlightPlanFolder() {
    std::filesystem::path folder = appDataFolder() / "orig_dest";
    {
        std::lock_guard lock(flightPlanFolderMutex);
        // Stored before anything is created, so gf_removeFlightPlanFolder knows the path even if a
        // creation below throws.
        flightPlanFolder = folder;
    }
    // The parent must come first: create_directory below makes a single level only.
    if (!std::filesystem::exists(appDataFolder()))
        std::filesystem::create_directories(appDataFolder());
    if (!std::filesystem::exists(folder))
        std::filesystem::create_directory(folder);
    return std::filesystem::exists(folder);
}

std::string gf_flightPlanFileName(std::int32_t objectId) {
    return fmt::format("{}.pln", objectId);
}

bool gf_writeFlightPlan(const std::filesystem::path& path, int category, std::string_view origin,
                        std::string_view destination) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const bool ifr = category == 1 || category == 2 || category == 3;
    // The stream is binary, so these line ends reach the file untranslated.
    const std::string_view end = os::textLineEnd;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << end << "<SimBase.Document Type=\"AceXML\" version=\"4,3\">"
        << end << "<FlightPlan.FlightPlan>" << end << "<FPType>" << (ifr ? "IFR" : "VFR") << "</FPType>" << end
        << "<DepartureID>" << lf_xmlEscape(origin) << "</DepartureID>" << end << "<DestinationID>"
        << lf_xmlEscape(destination) << "</DestinationID>" << end << "</FlightPlan.FlightPlan>" << end
        << "</SimBase.Document>" << end;
    // Closing flushes the buffer, so a write that fails only then still turns the result false.
    out.close();
    return static_cast<bool>(out);
}

bool gf_removeFlightPlanFolder() {
    try {
        const std::filesystem::path folder = gf_flightPlanFolder();
        // No folder was ever set, so there is nothing to remove and that counts as success.
        if (folder.empty())
            return true;
        if (std::filesystem::exists(folder))
            std::filesystem::remove_all(folder);
        return !std::filesystem::exists(folder);
    } catch (const std::filesystem::filesystem_error& e) {
        gf_log(fmt::format("gf_removeFlightPlanFolder: {}", e.what()));
        return false;
    }
}

}  // namespace zeb
