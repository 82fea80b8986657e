// The traffic manager fed by arbitrary input over stepped ticks: each line of the input is a
// traffic datagram for the traffic reader, "T n" (n ticks, at most 400), or a simulator answer
// "R kind object key d1 d2" as the link would push it. Every tick must leave no exception out of
// the tick, one record per hexid, and a finite pose for every aircraft in the simulator.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "airportdata/park_file_state.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "feed/traffic_reader.h"
#include "models/liveries_internal.h"
#include "models/livery_index.h"
#include "models/model_database.h"
#include "simlink/sim_queues.h"
#include "support/fuzz_support.h"
#include "traffic/ai_tick.h"
#include "traffic/aircraft_records.h"
#include "traffic/traffic_manager_calls.h"
#include "traffic/traffic_reset.h"

using dvtn_fuzz::check;

namespace {

// Total for one whole input, on top of the 400 a single "T" line may ask for: ten full "T" lines
// use it up. The tick after each datagram counts towards it too.
constexpr int kMaxTicksPerInput = 4000;

// Runs once per process, so every later input depends on these settings surviving gf_resetTraffic.
// C172 is a valid model without a livery, while the other five have one each.
void lf_setUp() {
    zeb::largeModels = {"A320", "A321", "B738"};
    zeb::heavyModels = {"B77W", "A359"};
    zeb::validModels = {"A320", "A321", "B738", "B77W", "A359", "C172"};
    zeb::scannedLiveries = {{"ZZZ", "A320", "Fuzz A320", "", 0, false},
                            {"ZZZ", "A321", "Fuzz A321", "", 0, false},
                            {"ZZZ", "B738", "Fuzz B738", "", 0, false},
                            {"ZZZ", "B77W", "Fuzz B77W", "", 0, false},
                            {"ZZZ", "A359", "Fuzz A359", "", 0, false}};
    // The index has to be built while scannedLiveries is still filled; the list is emptied right
    // after.
    zeb::lf_buildLiveryIndex();
    zeb::scannedLiveries.clear();
    zeb::RANDOM.value = false;
    zeb::LOG.value = false;
    zeb::MATCHING_DEPTH.value = 4;
    zeb::lateralRangeNm = 40.0;
    zeb::gf_installTrafficManagerCalls();
    zeb::gf_reserveTrafficTables();
    const zeb::GeoPos frankfurt{50.0379, 8.5622};
    zeb::trafficReader.referencePos.store(frankfurt);
    zeb::trafficReader.setParkAirport("EDDF", frankfurt);
    zeb::parkAirport.code = "EDDF";
    zeb::parkAirport.lat = frankfurt.lat;
    zeb::parkAirport.lon = frankfurt.lon;
    zeb::parkAirport.alt = 364;
    std::lock_guard lock(zeb::trafficQueueMutex);
    zeb::acceptTrafficFlag = true;
}

// Takes the next space-separated field off the front of rest, so successive calls read successive
// fields: "3 17" gives 3 and leaves " 17". A missing or non-numeric field gives 0, while "inf" and
// "nan" come through as such.
double lf_number(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    // strtod needs a terminated string, which a view into the input does not offer.
    const std::string text(rest.substr(0, end));
    rest.remove_prefix(end);
    return std::strtod(text.c_str(), nullptr);
}

void lf_checkState() {
    std::set<std::uint32_t> hexids;
    for (const zeb::LiveAc& a : zeb::liveAcs) {
        check(hexids.insert(a.hexid).second, "two records for one hexid");
        // The pose is held to be finite only once the aircraft is in the simulator; records in
        // other states are checked for their hexid alone.
        if (a.simState == zeb::SimState::InSim)
            check(std::isfinite(a.lat) && std::isfinite(a.lon) && std::isfinite(a.altitude) &&
                      std::isfinite(a.heading) && std::isfinite(a.pitch) && std::isfinite(a.bank),
                  "pose not finite");
    }
}

void lf_tick() {
    try {
        zeb::gf_updateAI();
    } catch (const zeb::UserErrorException&) {
        // The run-ending livery error: the main loop ends the run; here the next input goes on.
    } catch (const std::exception&) {
        check(false, "an exception left the tick");
    }
    // Nothing here consumes what the tick queued for the simulator, so the queues are emptied each
    // time, also after a caught livery error; otherwise they would grow from tick to tick.
    std::lock_guard lock(zeb::simConnectMutex);
    zeb::createQueue.clear();
    zeb::removeQueue.clear();
    zeb::clientEventQueue.clear();
    zeb::posBuffers.reader->clear();
    lf_checkState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        lf_setUp();
        return true;
    }();
    (void)ready;
    dvtn_fuzz::InWorkFolder inWork;
    zeb::gf_resetTraffic();
    int ticks = 0;
    std::string_view input = dvtn_fuzz::asText(data, size);
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        // The last line may lack its newline; end + 1 would then pass the end of the input, hence
        // the limit.
        input.remove_prefix(std::min(end + 1, input.size()));
        if (line.starts_with("T ")) {
            line.remove_prefix(2);
            const double n = lf_number(line);
            // A fractional n rounds up, so 2.5 gives three ticks; a negative n or NaN gives none,
            // and infinity stops at 400.
            for (int i = 0; i < 400 && i < n && ticks < kMaxTicksPerInput; ++i, ++ticks)
                lf_tick();
        } else if (line.starts_with("R ")) {
            line.remove_prefix(2);
            zeb::SimResult r;
            const double kind = lf_number(line);
            // Folds any finite number into 0..7, for example -11.5 to 3; converting a non-finite
            // one to int would be undefined, so it becomes 0.
            r.kind = static_cast<zeb::SimResultKind>(
                std::isfinite(kind) ? static_cast<int>(std::fmod(std::abs(kind), 8.0)) : 0);
            r.objectId = static_cast<std::uint32_t>(std::fmod(std::abs(lf_number(line)), 4e9));
            r.key = static_cast<std::uint32_t>(std::fmod(std::abs(lf_number(line)), 4e9));
            r.d1 = lf_number(line);
            r.d2 = lf_number(line);
            // No tick follows an answer by itself; it waits for the next "T" or datagram line.
            zeb::gf_pushSimResult(r);
        } else {
            zeb::trafficReader.message = line;
            zeb::trafficReader.onMessage();
            // Once the ticks are used up, datagrams still go through the reader, but no tick
            // follows them.
            if (ticks < kMaxTicksPerInput) {
                lf_tick();
                ++ticks;
            }
        }
    }
    zeb::gf_resetTraffic();
    return 0;
}
