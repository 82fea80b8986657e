/*
 * Judges each reader by whether its datagram count moved between two checks, and redraws the
 * status band on a change. A latch per reader limits the Receiving update to once per stall; the
 * reset prepares both for another run.
 */
#include "feed/feed_status.h"

#include <mutex>

#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/traffic_reader.h"
#include "feed/weather_reader.h"

namespace zeb {

std::atomic<bool> trafficReceivingShown{false};
std::atomic<bool> weatherReceivingShown{false};

namespace {

void lf_checkReader(UdpReader& reader, std::atomic<FeedStatus>& status, std::atomic<bool>& receivingShown) {
    const std::int32_t count = reader.datagramCount.load();
    // The exchange also sets the next baseline: 40 then 40 is a stall, 40 then 55 is not.
    const std::int32_t before = reader.countAtCheck.exchange(count);
    if (count == before) {
        status.store(FeedStatus::Stalled);
        gf_invalidateRegion(WindowRegion::StatusBand);
        receivingShown.store(false);
    } else if (!receivingShown.exchange(true)) {
        status.store(FeedStatus::Receiving);
        gf_invalidateRegion(WindowRegion::StatusBand);
    }
}

}  // namespace

void gf_checkFeedStatus() {
    if (!mainWindow.rtLinkUp.load()) {
        return;
    }
    lf_checkReader(weatherReader, weatherStatus, weatherReceivingShown);
    lf_checkReader(trafficReader, trafficStatus, trafficReceivingShown);
}

void gf_resetFeedState() {
    latestFeedTime.store(0.0);
    {
        // Reader threads insert callsigns under this same mutex.
        std::lock_guard lock(trafficQueueMutex);
        trafficReader.liveCallsigns.clear();
    }
    weatherReader.stopRequested.store(false);
    trafficReader.stopRequested.store(false);
    weatherReader.datagramCount.store(0);
    weatherReader.countAtCheck.store(0);
    // With the latch set, new datagrams leave the status alone until a stalled check clears it.
    trafficReceivingShown.store(true);
    weatherReceivingShown.store(true);
    weatherReader.lastQnh.store(1013);
}

}  // namespace zeb
