#pragma once
// What an airport park file holds: its header, its quality factors, and the content the writer
// turns into a file.
#include <cstdint>
#include <string>
#include <vector>

#include "airportdata/stand.h"

namespace zeb {

// How well the weekly stand use is known: real (observed) and soft (estimated) options, each
// 0..100, or -1 when there is none. Stored as "Qf_real" and "Qf_soft".
struct QualityFactors {
    std::int32_t real = -1;
    std::int32_t soft = -1;
    friend bool operator==(const QualityFactors&, const QualityFactors&) = default;
};

// The header of the current park airport's file.
struct ApfHeader {
    std::string airportName;    // "airport_name"
    std::string publisher;      // "publisher"
    std::int32_t altitude = 0;  // "altitude", feet
};

// The content of an airport park file to be written.
struct ApfData {
    std::string icao;  // names the file; not written inside
    std::string airportName;
    std::string bglPath;
    std::string publisher;
    std::string manufacturer;
    std::string creator;
    std::string title;  // the add-on package's title, for messages; not written
    QualityFactors qualityFactors;
    std::int32_t altitude = 0;  // feet
    std::vector<Stand> stands;
};

}  // namespace zeb
