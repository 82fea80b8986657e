// output/LiveriesScanned.xml on arbitrary bytes: the reader fills the list, sorted, or raises
// its UserErrorException (51, 52, 533), the expected outcomes; nothing else escapes.
#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "base/folders.h"
#include "models/livery_scan_internal.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const dvtn_fuzz::InWorkFolder inFolder;
    std::filesystem::remove(std::filesystem::path(zeb::liveriesScannedFile()) += ".bad");
    dvtn_fuzz::writeInput(zeb::liveriesScannedFile(), dvtn_fuzz::asText(data, size));
    try {
        zeb::lf_readLiveriesScanned();
        dvtn_fuzz::check(!zeb::scannedLiveries.empty(), "an empty list without an error");
        dvtn_fuzz::check(std::is_sorted(zeb::scannedLiveries.begin(), zeb::scannedLiveries.end()), "not sorted");
    } catch (const zeb::UserErrorException&) {
    }
    zeb::scannedLiveries.clear();
    return 0;
}
