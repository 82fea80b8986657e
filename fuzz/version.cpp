// Version texts as the download server's version files and a hand-edited setting give them:
// "major.minor.patch" or a JSON object. Reading never raises, and a version of non-negative
// fields reads back from its own text.
#include "base/util/version.h"

#include <cstdint>
#include <string>

#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(dvtn_fuzz::asText(data, size));
    const zeb::Version v(text);
    if (v.major >= 0 && v.minor >= 0 && v.patch >= 0)
        dvtn_fuzz::check(zeb::Version(v.text()) == v, "a version does not read back from its text");
    dvtn_fuzz::check((v <=> zeb::programVersion()) == 0 ? v == zeb::programVersion() : v != zeb::programVersion(),
                     "ordering and equality disagree");
    return 0;
}
