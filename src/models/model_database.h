#pragma once
// The model and airline database: the program's reference knowledge about aircraft types,
// airlines, registrations, add-on publishers and third party airports. It comes from the
// download server as dbase.zip, is unpacked into input/temp2.xml, read once per process by
// gf_readDbase during start-up and deleted again. The tables are filled on the start-up thread
// before any other thread reads them, and only read afterwards (without locks).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace zeb {

// The category of an aircraft type.
enum AcCategory : std::int32_t {
    catLight = 0,
    catBuzjets = 1,
    catLarge = 2,
    catHeavy = 3,
    catHighPerf = 4,
    catRotorcraft = 5,
};
inline constexpr std::size_t acCategoryCount = 6;

// The database record of one registration.
struct RegcodeData {
    std::string airline;  // three-letter ICAO code of the owning airline
    std::string type;     // ICAO type designator
    std::string opr;      // three-letter ICAO code of the operating airline, empty when none
    bool cargo = false;
    friend bool operator==(const RegcodeData&, const RegcodeData&) = default;
};

// One third party publisher with the airports whose park files the archive holds. An airport
// entry is the ICAO code followed by the stand count of the archived file, as in EDDF250.
struct PublisherAirports {
    std::string publisher;
    std::vector<std::string> airports;
};

// Tables of the database.
extern std::set<std::string> validModels;  // every known ICAO type designator
extern std::set<std::string> highPerfModels;
extern std::set<std::string> heavyModels;
extern std::set<std::string> largeModels;
extern std::set<std::string> buzjetModels;
extern std::set<std::string> rotorcraftModels;
extern std::vector<std::vector<std::string>> similarGroups;  // each group sorted ascending
extern std::set<std::string> icaoAirlines;
extern std::vector<std::vector<std::string>> publisherGroups;  // first name: the reported one
extern std::map<std::string, double> halfWingspans;            // type -> half span, nm
// Average half span of each category in nautical miles; 0 for a category without spans.
extern std::array<double, acCategoryCount> categoryHalfWingspans;
extern double maxHalfWingspan;                                   // largest half span read, nm
extern std::unordered_map<std::string, std::string> modelFixes;  // wrong type text -> valid type
extern std::set<std::string> parvolanAirports;                   // airports of the data package
extern std::vector<PublisherAirports> thirdParties20;
extern std::vector<PublisherAirports> thirdParties24;
extern std::unordered_map<std::string, RegcodeData> dbaseRegcodes;
// The registrations of dbaseRegcodes owned by "PVT" with at most 4 characters, in the map's
// iteration order: listed by the database read and by gf_listShortPvtRegcodes, read by
// gf_pvtRegcodeInTitle (the scan's workers, without a lock, while nobody writes it).
extern std::vector<std::string> shortPvtRegcodes;

// input/temp2.xml: where the downloaded database is unpacked.
std::filesystem::path gf_dbaseTempPath();

// Downloads dbase.zip, unpacks it into input/temp2.xml and reads it (gf_readDbaseFile).
// Returns true; throws SysErrorException 23 when the download or unpacking fails, and what
// gf_readDbaseFile throws.
bool gf_readDbase();
// Reads a database document into the tables (emptied first) and deletes the file. Throws
// UserErrorException 60 (not parsable), 61 (a required list empty), SysErrorException 288 and
// 299 (wingspans, publishers; a span that is NaN, infinite or negative is such a wingspans
// error), the decoders' exceptions, and the file-system error of the delete.
void gf_readDbaseFile(const std::filesystem::path& file);

// Queries.
AcCategory gf_modelCategory(const std::string& type);
bool gf_isValidModel(const std::string& type);
bool gf_isIcaoAirline(const std::string& code);
double gf_halfWingspan(const std::string& type);
// The spellings under which a registration is looked up, in trial order.
std::vector<std::string> gf_regcodeSpellings(const std::string& registration);
// Exact lookup of one spelling; out receives a copy of the record when found.
bool gf_lookupRegcode(std::optional<RegcodeData>& out, const std::string& regcode);
std::optional<RegcodeData> gf_findRegcodeData(const std::string& registration);
std::string gf_operatorOfRegcode(const std::string& registration);
std::string gf_airlineOfRegcode(const std::string& registration);
std::string gf_modelOfRegcode(const std::string& registration);
// Lists shortPvtRegcodes anew from dbaseRegcodes (after the database changed).
void gf_listShortPvtRegcodes();
// The first "PVT" registration of at most 4 characters (of shortPvtRegcodes) that occurs in the
// title, or "".
std::string gf_pvtRegcodeInTitle(const std::string& title);
// The named attribute as a double (C library conversion); 0 when missing or not a number.
double gf_attrAsDouble(const pugi::xml_node& node, const char* name);

}  // namespace zeb
