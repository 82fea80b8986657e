// The build of the livery index from the sorted list of installed liveries, with the
// registration codes, the similar types and the statistics lines, in the order the index needs.
#include <fmt/format.h>

#include "base/log.h"
#include "base/window_status.h"
#include "models/liveries_internal.h"
#include "models/similar_types.h"

namespace zeb {

namespace {

void lf_showLiveryCount(std::size_t n) {
    mainWindow.liveryCount.store(n, std::memory_order_relaxed);
    gf_invalidateRegion(WindowRegion::StatusBand);
}

}  // namespace

void lf_buildLiveryIndex() {
    lf_showLiveryCount(scannedLiveries.size());
    lf_buildAirlineIndex(scannedLiveries);
    lf_splitAirlineIndex();
    lf_addInlineRegcodes(scannedLiveries);
    lf_processOfflineRegcodes();
    gf_log(fmt::format("{} registration codes", regcodeMap.size()));
    lf_buildModelTables();
    gf_log(fmt::format("{} airlines, {} pax aircraft models and {} cargo aircraft models", airlineIndex.size(),
                       paxModelTable.size(), cargoModelTable.size()));
    gf_buildSimilarModels();
    lf_logGenericLiveries();
    for (std::int32_t category = 0; category < 6; ++category)
        lf_categoryStatistics(category);
    liveriesProcessedFlag = true;
    gf_invalidateRegion(WindowRegion::StatusBand);
}

}  // namespace zeb
