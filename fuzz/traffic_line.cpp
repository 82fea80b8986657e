// One aircraft datagram of the traffic feed into the traffic reader, as its thread hands it
// over: it is either queued as a record the traffic manager can use as it stands, or dropped.
// The user stands at Frankfurt, which is the park airport, so lines near it reach the range,
// the ground decision and the park-airport filters.
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

#include "feed/traffic_reader.h"
#include "support/fuzz_support.h"

using dvtn_fuzz::check;

namespace {

void lf_checkRecord(const zeb::TrafficRecord& rec) {
    const zeb::PosReport& p = rec.pos;
    check(p.lat >= -90 && p.lat <= 90 && p.lon >= -180 && p.lon <= 180, "position out of range");
    check(std::isfinite(p.altitude) && std::isfinite(p.groundSpeed) && std::isfinite(p.track) &&
              std::isfinite(p.verticalSpeed) && std::isfinite(p.tas) && std::isfinite(rec.timeStamp),
          "a number of the record is not finite");
    check(!p.roll || std::isfinite(*p.roll), "roll not finite");
    check(!p.trueHeading || (*p.trueHeading > 0 && *p.trueHeading <= 2 * std::numbers::pi),
          "true heading outside (0, 2 pi]");
    check(p.airborne == (p.altitude != 0), "airborne does not follow the altitude");
    check(!rec.type.empty() && rec.type.size() <= 4, "type of a queued record not 1..4 characters");
    check(rec.registration.size() <= 12, "registration over 12 characters");
    check(rec.opr.empty(), "operator set by the reader");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        const zeb::GeoPos frankfurt{50.0459, 8.5697};
        zeb::trafficReader.referencePos.store(frankfurt);
        zeb::trafficReader.setParkAirport("EDDF", frankfurt);
        zeb::trafficReader.setParkAirportElevation(364.0);
        zeb::trafficReader.collectCallsigns.store(true);
        zeb::acceptTrafficFlag = true;
        return true;
    }();
    (void)ready;
    zeb::trafficReader.message = dvtn_fuzz::asText(data, size);
    zeb::trafficReader.onMessage();
    std::lock_guard lock(zeb::trafficQueueMutex);
    check(zeb::trafficQueue.size() <= 1, "one datagram gave more than one record");
    for (const zeb::TrafficRecord& rec : zeb::trafficQueue)
        lf_checkRecord(rec);
    zeb::trafficQueue.clear();
    zeb::trafficReader.liveCallsigns.clear();
    return 0;
}
