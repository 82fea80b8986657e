#pragma once
// Loading the park airport: its park file (fetched first when it lies on the server), the
// learned file merged on top, the quality factors, the stand numbers and neighbours, the summary
// in the log and the park band of the window.
#include <string>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include "airportdata/apf_data.h"

namespace zeb {

// Reads the park airport's file into the stand list. path is a local path beginning with
// "airports" or a server path ("archive/stock/EDDF.xml"). "" when stands were read; otherwise
// the reason ("no stands found" when the file has none). Throws UserErrorException 65 when
// "altitude" is missing and 94 when a stand id repeats. Needs parkAirport set; fills header,
// qualityFactors, parkAirport.alt, apfHandmade, rtTrafficWeek, apfLearnedPath and sets
// parkAirportLoaded. The stand list is replaced under standListMutex once the read is complete.
std::string gf_readApf(const std::string& path, ApfHeader& header, QualityFactors& qualityFactors);

// Reads one "parkpos" in full form with its options and appends it to stands. A stand whose
// latitude, longitude, radius or heading is not a finite number, or whose position is out of
// range, is skipped with a highlighted log line; false then.
bool lf_readParkpos(pugi::xml_node parkpos, const std::string& id, std::uint32_t fromFile, std::vector<Stand>& stands);
// One "opt" element: identity by lf_readOptIdentity, "reg", "hh", "day", real unless "soft".
ParkPosOption lf_readParkPosOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile);
// The same into a default-made option.
void lf_readParkPosOption(pugi::xml_node opt, std::int32_t serial, std::uint32_t fromFile, ParkPosOption& option);
// Every "parkpos" of the top-level "parkpositions", in order; a repeated id (also among ids
// already in seen) throws UserErrorException 94.
void lf_readParkpositions(const pugi::xml_document& doc, std::uint32_t fromFile, std::vector<Stand>& stands,
                          std::unordered_set<std::string>& seen);

// "  " when both factors are below 0; the real factor alone ("{:2}") from 45 up; else "real/soft".
std::string lf_qualityText(const QualityFactors& factors);

}  // namespace zeb
