#include "platform/os/text_mode.h"

namespace zeb::os {

std::string toTextMode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

bool getTextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line))
        return false;
    // eof is set only when the line ended at the end of the file rather than at a '\n'.
    if (!in.eof() && !line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

}  // namespace zeb::os
