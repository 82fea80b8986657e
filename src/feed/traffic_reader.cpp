#include "feed/traffic_reader.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "base/log.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/traffic_manager_calls.h"
#include "simlink/user_aircraft.h"

namespace zeb {

TrafficReader trafficReader;
std::deque<TrafficRecord> trafficQueue;
bool acceptTrafficFlag = false;
std::mutex trafficQueueMutex;
std::uint64_t trafficQueueDropped = 0;

namespace {

// The room the full queue makes at once, so that the next drops wait for a quarter of the bound.
constexpr std::size_t trafficQueueRoom = trafficQueueLimit / 4;
// Scratch of lf_makeQueueRoom, kept from one use to the next; under trafficQueueMutex.
std::unordered_set<std::uint32_t> queuedHexids;
std::vector<bool> supersededRecords;

// Drops the oldest reports of aircraft with a newer one queued, then, when that is not room
// enough, the oldest reports, until the queue holds trafficQueueRoom less than its bound. Keeps
// the order of the others. Under trafficQueueMutex.
void lf_makeQueueRoom() {
    const std::size_t n = trafficQueue.size();
    std::size_t excess = n + trafficQueueRoom - trafficQueueLimit;
    trafficQueueDropped += excess;
    queuedHexids.clear();
    supersededRecords.assign(n, false);
    for (std::size_t i = n; i-- > 0;)
        supersededRecords[i] = !queuedHexids.insert(trafficQueue[i].hexid).second;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (excess > 0 && supersededRecords[i]) {
            --excess;
            continue;
        }
        if (kept != i)
            trafficQueue[kept] = std::move(trafficQueue[i]);
        ++kept;
    }
    trafficQueue.erase(trafficQueue.begin() + static_cast<std::ptrdiff_t>(kept), trafficQueue.end());
    trafficQueue.erase(trafficQueue.begin(), trafficQueue.begin() + static_cast<std::ptrdiff_t>(excess));
}

constexpr std::int32_t dueDelayTicks = 3000;  // a report is due 30 s after it arrived

// The longest prefix of the field that forms a decimal number, without a leading blank or plus
// sign; false when there is none, it lies outside a double's range, or it is no finite number
// (inf, infinity, nan), so such a field is refused like any that does not convert.
bool lf_toDouble(std::string_view f, double& value) {
    const auto r = std::from_chars(f.data(), f.data() + f.size(), value);
    return r.ec == std::errc() && std::isfinite(value);
}

double lf_number(std::string_view f, int code, std::string_view format) {
    double v;
    if (!lf_toDouble(f, v)) {
        throw SysErrorException(code, lf_fieldErrorText(format, f));
    }
    return v;
}

bool lf_isNull(std::string_view f) {
    return f == "null";
}

// The kind of an ADS-B report whose true heading may be used: "adsb_icao", bare or with a
// provider prefix ("X_adsb_icao", "ID_adsb_icao" for interpolated data, or both: "ID_X_adsb_icao").
// A prefix is one or more words of letters, each followed by '_'.
bool lf_isAdsbIcao(std::string_view kind) {
    constexpr std::string_view adsb = "adsb_icao";
    if (kind == adsb) {
        return true;
    }
    if (kind.size() <= adsb.size() + 1 || !kind.ends_with(adsb)) {
        return false;
    }
    const std::string_view prefix = kind.substr(0, kind.size() - adsb.size() - 1);
    if (kind[prefix.size()] != '_') {
        return false;
    }
    bool wordStart = true;
    for (char c : prefix) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && (c != '_' || wordStart)) {
            return false;
        }
        wordStart = c == '_';
    }
    return !wordStart;
}

double lf_tasFromAltitude(double altitude) {
    if (altitude <= 2000)
        return 180;
    if (altitude <= 5000)
        return 220;
    if (altitude <= 10000)
        return 250;
    if (altitude <= 20000)
        return 350;
    return 430;
}

}  // namespace

void gf_queueTrafficRecord(TrafficRecord&& rec) {
    if (trafficQueue.size() >= trafficQueueLimit)
        lf_makeQueueRoom();
    trafficQueue.push_back(std::move(rec));
}

std::string lf_fieldErrorText(std::string_view format, std::string_view field) {
    return fmt::format(fmt::runtime(format), field);
}

std::string lf_altitudeErrorText(std::string_view format, std::string_view field4, std::string_view datagram) {
    return fmt::format(fmt::runtime(format), field4, datagram);
}

std::string lf_headingErrorText(std::string_view format, double heading) {
    return fmt::format(fmt::runtime(format), heading);
}

bool AcIdentity::isWantedAircraft(std::string_view category) const {
    static const std::unordered_set<std::string_view> unwantedTypes = {"GRND", "GLID", "SERV", "BALL",
                                                                       "PARA", "SHIP", "EMER"};
    // ADS-B emitter categories: glider, lighter-than-air, ultralight or hang-glider, emergency
    // and service surface vehicles.
    if (category == "B1" || category == "B2" || category == "B4" || category == "C1" || category == "C2") {
        return false;
    }
    if (type.empty() || type.size() > 4) {
        return false;
    }
    return !unwantedTypes.contains(type);
}

TrafficReader::TrafficReader() {
    fields.reserve(64);
}

void TrafficReader::setParkAirport(const std::string& icao, GeoPos pos) {
    std::lock_guard lock(parkAirportMutex_);
    parkAirportIcao_ = icao;
    parkAirportPos_ = pos;
}

void TrafficReader::clearParkAirport() {
    setParkAirport({}, {});
}

std::string TrafficReader::parkAirportIcao() const {
    std::lock_guard lock(parkAirportMutex_);
    return parkAirportIcao_;
}

void TrafficReader::setParkAirportElevation(std::optional<double> feet) {
    parkAirportElevation_.store(feet ? *feet : std::numeric_limits<double>::quiet_NaN());
}

std::optional<double> TrafficReader::parkAirportElevation() const {
    const double e = parkAirportElevation_.load();
    return std::isnan(e) ? std::nullopt : std::optional<double>(e);
}

void TrafficReader::onMessage() {
    if (message.find(" VEH") != std::string_view::npos) {
        return;  // a ground vehicle
    }
    splitMessage();
    processLine();
}

void TrafficReader::splitMessage() {
    fields.clear();
    std::size_t start = 0;
    for (std::size_t comma; (comma = message.find(',', start)) != std::string_view::npos; start = comma + 1) {
        fields.push_back(message.substr(start, comma - start));
    }
    if (start < message.size()) {
        fields.push_back(message.substr(start));
    }
}

bool TrafficReader::takeRegistration(AcIdentity& id) {
    const std::string_view reg = field(TrafficField::Registration);
    if (reg.size() <= 12 && !lf_isNull(reg)) {
        id.registration.assign(reg);
    } else {
        id.registration.clear();
    }
    return !(id.registration.empty() && field(TrafficField::Source) == "F");
}

bool TrafficReader::takeCallsign(AcIdentity& id) {
    const std::string_view cs = field(TrafficField::Callsign);
    if (lf_isNull(cs) || cs.find('@') != std::string_view::npos) {
        id.callsign.clear();
    } else {
        id.callsign.assign(cs);
    }
    return id.callsign != "ERARMTR0";
}

bool TrafficReader::readRecord(TrafficRecord& rec) {
    readTimeStamp(rec);
    // Every report with a registration or no need of one, at a valid position in range, has its
    // callsign collected, whatever the later steps decide about it.
    if (!takeRegistration(rec) || !readPosition(rec.pos)) {
        return false;
    }
    collectCallsign();
    if (!readIdentity(rec)) {
        return false;
    }
    readHeadingAndTrack(rec.pos);
    readHeightAndSpeeds(rec.pos);
    return passesFilters(rec);
}

void TrafficReader::readTimeStamp(TrafficRecord& rec) {
    const std::string_view f = field(TrafficField::TimeStamp);
    double stamp;
    if (!lf_toDouble(f, stamp)) {
        throw SysErrorException(741, lf_fieldErrorText("timestamp:{}", f));
    }
    latestFeedTime.store(stamp);  // the feed's time moves on with every report, taken or not
    rec.timeStamp = stamp;
}

bool TrafficReader::readPosition(PosReport& pos) {
    pos.lat = lf_number(field(TrafficField::Latitude), 742, "lat:{}");
    pos.lon = lf_number(field(TrafficField::Longitude), 743, "lon:{}");
    if (!(pos.lat >= -90 && pos.lat <= 90 && pos.lon >= -180 && pos.lon <= 180) || gf_inZeroBox(pos.lat, pos.lon)) {
        throw SysErrorException(744, fmt::format("lalo:{}", gf_posText({pos.lat, pos.lon})));
    }
    return !(gf_distanceNm(referencePos.load(), {pos.lat, pos.lon}) > lateralRangeNm);  // the edge is in range
}

void TrafficReader::collectCallsign() {
    if (!collectCallsigns.load()) {
        return;
    }
    const std::string_view cs = field(TrafficField::Callsign);
    if (!cs.empty() && !lf_isNull(cs) && cs.find('@') == std::string_view::npos) {
        std::lock_guard lock(trafficQueueMutex);
        liveCallsigns.emplace(cs);
    }
}

bool TrafficReader::readIdentity(TrafficRecord& rec) {
    rec.opr.clear();
    rec.type.clear();
    if (const std::string_view t = field(TrafficField::Type); t != "null" && t != "0" && t != "ZZZZ") {
        rec.type.assign(t);
    }
    const std::string_view f = field(TrafficField::Hexid);
    std::uint32_t hexid = 0;
    const auto r = std::from_chars(f.data(), f.data() + f.size(), hexid);
    if (r.ec != std::errc() || f.empty() || f[0] < '0' || f[0] > '9') {
        throw SysErrorException(640, lf_fieldErrorText("hexid incorrect{}", f));
    }
    if (hexid <= 10000) {
        return false;  // the numbers of the program's own static aircraft
    }
    rec.hexid = hexid;
    // An aircraft needs a registration or a callsign.
    if (!takeCallsign(rec) || (rec.registration.empty() && rec.callsign.empty())) {
        return false;
    }
    const std::string_view origin = field(TrafficField::Origin), destination = field(TrafficField::Destination);
    rec.origin.assign(lf_isNull(origin) ? std::string_view() : origin);
    rec.destination.assign(lf_isNull(destination) ? std::string_view() : destination);
    return true;
}

void TrafficReader::readHeadingAndTrack(PosReport& pos) {
    // The true heading of an ADS-B report.
    pos.trueHeading.reset();
    pos.headingFromAdsb = false;
    if (lf_isAdsbIcao(field(TrafficField::MessageKind))) {
        const double h = lf_number(field(TrafficField::TrueHeading), 745, "true heading:{}");
        if (h == 0) {
            pos.trueHeading = twoPi;
        } else if (h > 0 && h <= 360) {
            pos.trueHeading = h * degToRad;
        } else if (h > 360) {
            throw SysErrorException(746, lf_headingErrorText("true heading:{:.2F}", h));
        }
        pos.headingFromAdsb = pos.trueHeading.has_value();
    }
    // The track, or the heading in its place.
    const std::string_view track = field(TrafficField::Track);
    if (track.empty()) {
        pos.track = 0;
    } else if (!lf_toDouble(track, pos.track)) {
        throw SysErrorException(648, lf_fieldErrorText("track incorrect {}", track));
    }
    if (pos.track == 0 && pos.trueHeading) {
        pos.track = *pos.trueHeading * radToDeg;
    }
}

double TrafficReader::groundDecision(double altitude, double groundSpeed) const {
    if (!(altitude > 0)) {
        return 0;
    }
    if (altitude < 14000) {
        // Close above the park airport and slow enough, the aircraft rolls on its runway.
        const double d = altitude - parkAirportElevation().value_or(-1000.0);
        if (d <= 0 || (std::abs(d) <= 45 && groundSpeed <= 120) || (std::abs(d) <= 90 && groundSpeed <= 80) ||
            (std::abs(d) <= 120 && groundSpeed <= 43)) {
            return 0;
        }
    }
    return groundSpeed <= 35 ? 0 : altitude;
}

void TrafficReader::readHeightAndSpeeds(PosReport& pos) {
    pos.groundSpeed = lf_number(field(TrafficField::GroundSpeed), 747, "gs:{}");
    const std::string_view altitude = field(TrafficField::Altitude);
    double alt;
    if (!lf_toDouble(altitude, alt)) {
        throw SysErrorException(641, lf_altitudeErrorText("altitude {} incorrect, from: {}", altitude, message));
    }
    pos.altitude = groundDecision(alt, pos.groundSpeed);
    pos.airborne = pos.altitude != 0;
    pos.verticalSpeed = lf_number(field(TrafficField::VerticalSpeed), 748, "vs:{}");
    // The roll of an airborne report; on the ground the field is not read.
    pos.roll.reset();
    if (pos.airborne) {
        const double roll = lf_number(field(TrafficField::Roll), 750, "roll:{}");
        if (roll != -1 && roll != 0) {
            pos.roll = -roll * degToRad;
        }
    }
    pos.tas = lf_number(field(TrafficField::TrueAirspeed), 691, "TAS incorrect{}");
    if (pos.tas == -1) {
        pos.tas = lf_tasFromAltitude(pos.altitude);
    }
    pos.stopped = false;
}

bool TrafficReader::passesFilters(const TrafficRecord& rec) const {
    const std::string_view category = field(TrafficField::Category);
    if (category.empty() || !rec.isWantedAircraft(category)) {
        return false;
    }
    const PosReport& pos = rec.pos;
    // Near a loaded park airport with the 10 nm automatic range, only the traffic low around it.
    if (pos.airborne && autoRange10.load() && feedTrafficCalls.parkAirportLoaded() &&
        pos.altitude - parkAirportElevation().value_or(0.0) > 3000) {
        return false;
    }
    if (pos.airborne) {
        return true;
    }
    // Aircraft on the ground are shown only around the park airport.
    GeoPos apt;
    {
        std::lock_guard lock(parkAirportMutex_);
        if (parkAirportIcao_.empty()) {
            return false;
        }
        apt = parkAirportPos_;
    }
    return !(gf_distanceNm(apt, {pos.lat, pos.lon}) > 5);
}

void TrafficReader::processLine() {
    try {
        TrafficRecord rec;
        if (!readRecord(rec)) {
            return;
        }
        std::lock_guard lock(trafficQueueMutex);
        if (acceptTrafficFlag) {
            rec.pos.dueTick = feedTrafficCalls.aiTick() + dueDelayTicks;
            gf_queueTrafficRecord(std::move(rec));
        }
    } catch (const SysErrorException&) {
        // A report with a field that does not convert is lost; the next one follows soon.
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in processLine: {}", e.what()));
    }
}

void TrafficReader::onStop() {
    trafficStatus.store(FeedStatus::Stopped);
    gf_invalidateRegion(WindowRegion::StatusBand);
    gf_log("Traffic Reader has stopped");
}

void gf_trafficReaderThread(uint16_t port) {
    gf_runUdpReader(trafficReader, port, true);
}

}  // namespace zeb
