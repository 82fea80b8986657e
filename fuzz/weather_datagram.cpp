// One weather datagram of the feed into the weather reader: whatever it holds, the reader lets
// no exception out and the QNH it publishes stays a plausible pressure.
#include <cstdint>

#include "feed/weather_reader.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zeb::weatherReader.message = dvtn_fuzz::asText(data, size);
    zeb::weatherReader.onMessage();
    const int qnh = zeb::qnhHpa.load();
    dvtn_fuzz::check(qnh >= 930 && qnh <= 1080, "published QNH outside 930..1080 hPa");
    return 0;
}
