#pragma once
// Names and numbers read from element and attribute texts of the park files and the airport
// table: numbers quickly in their usual plain forms ("50.123456", "-8", "364") and exactly as the
// general readings otherwise.
#include <cstddef>
#include <string>

namespace zeb {

// Whether the name is exactly the literal (inlined; names are a few letters long). Reads no
// further than the name's end.
template <std::size_t N>
bool lf_is(const char* name, const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name[i] != literal[i])
            return false;
    }
    return true;
}

// As strtod(text, nullptr) reads it (pugixml's as_double): blanks, hexadecimal, exponents,
// "inf" and trailing characters all as strtod takes them.
double lf_textToDouble(const char* text);
// As std::stod(text) and std::stof(text) read it, throwing their own exceptions for a text
// without a number or out of range.
double lf_stod(const char* text);
float lf_stof(const char* text);
// The first byte of text says true: '1', 't', 'T', 'y' or 'Y' (pugixml's as_bool).
inline bool lf_textToBool(const char* text) {
    const char c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

}  // namespace zeb
