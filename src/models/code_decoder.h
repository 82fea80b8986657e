#pragma once
// The program's own coding of registrations, airline codes and aircraft type designators in
// the model database and in VAV-regcodes.xml. The decoders turn a stored value back into its
// plain text right after it is read; the encoders are their exact inverses, used by the data
// tool that builds the download server's files and by the tests.
//
// The coding works on the alphabet A-Z, 0-9: every character of it is rotated within the
// alphabet by a shift that depends on its position (and, for types, on the length); any
// other character (the '-' of a registration, lower-case letters) is stored as it is. An
// airline code is stored as three pairs: a filler character and the code character rotated
// by the filler and the position.
#include <cstddef>
#include <string>

namespace zeb {

// Registrations longer than this are rejected by the registration coding.
inline constexpr std::size_t maxCodedRegcodeLength = 16;

// A stored registration -> the registration, one character per character; "" -> "".
// Throws std::out_of_range for a text longer than maxCodedRegcodeLength.
std::string gf_decodeRegcode(const std::string& stored);
// A stored airline code of 6 characters -> the three-letter ICAO code; "" -> "". A code of 3
// characters was not coded: it is logged and returned unchanged. Any other length, or a
// character outside the alphabet, throws std::runtime_error "decrypt airl \"{}\" error".
std::string gf_decodeAirline(const std::string& stored);
// A stored type of 3 or 4 characters -> a designator of the same length; any other length of
// 2 or more -> a designator of 2 characters (two-character designators are stored with three
// filler characters); "" -> "". One character throws std::out_of_range.
std::string gf_decodeModel(const std::string& stored);

// The inverses. They throw std::invalid_argument for a text the coding cannot carry (an
// airline code of another length than 3, a type of 1 or more than 4 characters) and
// std::out_of_range for a registration longer than maxCodedRegcodeLength; "" -> "".
std::string gf_encodeRegcode(const std::string& plain);
std::string gf_encodeAirline(const std::string& plain);
std::string gf_encodeModel(const std::string& plain);

}  // namespace zeb
