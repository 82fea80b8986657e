#pragma once
// Numbers in a fixed count of decimals, as the format "{:.Nf}" writes them (the exact binary value
// rounded to the nearest, ties to even; a minus sign for every negative value, -0 included), for
// writers that put many of them into one text.
#include <cstddef>
#include <string>

namespace zeb {

// Appends the value with 0 to 6 decimals; "NAN", "INF" and "-INF" in capitals when upper (the
// format "{:.NF}"), else in small letters.
void gf_appendFixed(std::string& out, double value, int decimals, bool upper = false);

// The room gf_writeFixed needs: a sign, ten digits, the point and six decimals.
inline constexpr std::size_t fixedTextRoom = 18;

// Writes what gf_appendFixed appends at `at` (fixedTextRoom characters of room, which it may use
// beyond the text) and returns the text's end, for a value of magnitude below 1e9; nullptr, writing nothing, for any
// other value (not finite, or larger), which only gf_appendFixed writes.
char* gf_writeFixed(char* at, double value, int decimals);
// The same with the count of decimals (0 to 6) fixed, for writers of many numbers of one kind.
template <int Decimals>
char* gf_writeFixed(char* at, double value);

}  // namespace zeb
