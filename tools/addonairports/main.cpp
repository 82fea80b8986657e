// Usage: addonairports COMMUNITY_FOLDER
// Writes two add-on airport packages into the folder: northwind-airport-eham (a publisher of the
// sample third party list, with more stands than its archived file) and fieldwork-airport-lowg
// (a publisher the program does not know). Each has a manifest.json and one scenery file with an
// airport record, its gates, ramps and a helipad.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bglwriter/bgl_writer.h"

namespace fs = std::filesystem;
using namespace dvtn_bgl;

namespace {

void writePackage(const fs::path& community, const std::string& name, const std::string& manifest,
                  const BglAirport& airport) {
    const fs::path scenery = community / name / "scenery";
    fs::create_directories(scenery);
    std::ofstream(community / name / "manifest.json") << manifest;
    std::ofstream(scenery / "airport.bgl", std::ios::binary) << bglAirportFile({airport});
}

// A row of stands heading the same way, eastward from the first position.
std::vector<BglParking> row(std::uint32_t nameCode, std::uint32_t type, int count, double lat, double lon,
                            float radius) {
    std::vector<BglParking> list;
    for (int i = 0; i < count; ++i) {
        BglParking p;
        p.nameCode = nameCode;
        p.type = type;
        p.number = static_cast<std::uint32_t>(i + 1);
        p.radius = radius;
        p.heading = 180;
        p.latitude = lat;
        p.longitude = lon + i * 2.2 * radius / (111320 * std::cos(lat * 3.141592653589793 / 180));
        list.push_back(p);
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: addonairports COMMUNITY_FOLDER\n";
        return 2;
    }
    const fs::path community = argv[1];
    std::vector<BglParking> eham = row(10, 10, 120, 52.3086, 4.7639, 30);
    for (BglParking& p : row(14, 9, 80, 52.3030, 4.7500, 20))
        eham.push_back(p);
    for (BglParking& p : row(1, 5, 20, 52.2870, 4.7400, 35))
        eham.push_back(p);
    writePackage(
        community, "northwind-airport-eham",
        R"({"content_type":"SCENERY","title":"EHAM Amsterdam","manufacturer":"Northwind Airports","creator":"Northwind"})",
        {"EHAM", {}, -3353, {bglHelipadRecord({52.3050, 4.7700, 30}), bglParkingRecord(eham)}, {}});
    std::vector<BglParking> lowg = row(10, 9, 12, 46.9930, 15.4400, 22);
    for (BglParking& p : row(0, 2, 16, 46.9900, 15.4380, 12))
        lowg.push_back(p);
    writePackage(community, "fieldwork-airport-lowg",
                 R"({"content_type":"SCENERY","title":"LOWG Graz","manufacturer":"Fieldwork","creator":"Fieldwork"})",
                 {"LOWG", {}, 340000, {bglParkingRecord(lowg)}, {}});
    std::cout << "add-on airports written to " << community.string() << "\n";
    return 0;
}
