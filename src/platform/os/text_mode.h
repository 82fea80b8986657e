#pragma once
// Text mode of files. The program writes its text files as on its home platform, where a file
// opened in text mode turns every line end into CR LF and reads CR LF back as one line end. This
// platform has no text mode, so it is done here once for every reader and writer:
//  - writers in text mode write CR LF for every line end (textLineEnd, toTextMode);
//  - readers drop the CR of a CR LF line end (getTextLine).
#include <istream>
#include <string>
#include <string_view>

namespace zeb::os {

inline constexpr std::string_view textLineEnd = "\r\n";

// The text with every LF that does not already follow a CR written as CR LF.
std::string toTextMode(std::string_view text);

// std::getline at '\n' that also drops the CR of a CR LF line end. A CR not followed by LF (also
// one at the very end of the file) stays.
bool getTextLine(std::istream& in, std::string& line);

}  // namespace zeb::os
