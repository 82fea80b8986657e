#pragma once
// The category names of aircraft types and the texts that compare or name a record by its first
// two texts (airline or operator, and type). The identity texts themselves are members of
// AcIdentity (models/ac_identity.h) and are built in models/aircraft_identity.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "models/ac_identity.h"

namespace zeb {

// "Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft" for 0..5; any other value throws
// std::out_of_range.
std::string_view gf_categoryName(std::int32_t category);

// The first text of a record: the operator of an identity, the airline of a livery.
template <class Record>
const std::string& gf_airlineText(const Record& record) {
    if constexpr (requires { record.opr; })
        return record.opr;
    else
        return record.airline;
}

// "{:3} {:4}" of the record's airline (or operator) and type.
template <class Record>
std::string gf_oprTypeText(const Record& record) {
    return fmt::format("{:3} {:4}", gf_airlineText(record), record.type);
}

// True when both records have the same airline (or operator) and the same type, byte for byte.
template <class A, class B>
bool gf_sameAirlineAndType(const A& a, const B& b) {
    return gf_airlineText(a) == gf_airlineText(b) && a.type == b.type;
}

// AcIdentity::acText as a free function.
std::string gf_acText(const AcIdentity& identity);

}  // namespace zeb
