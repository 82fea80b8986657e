#pragma once
// Numbers in a fixed count of decimals, as the format "{:.Nf}" writes them (the exact binary value
// rounded to the nearest, ties to even; a minus sign for every negative value, -0 included), for
// writers that put many of them into one text.
#include <string>

namespace zeb {

// Appends the value with 0 to 6 decimals; "NAN", "INF" and "-INF" in capitals when upper (the
// format "{:.NF}"), else in small letters.
void gf_appendFixed(std::string& out, double value, int decimals, bool upper = false);

}  // namespace zeb
