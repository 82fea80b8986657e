#pragma once
// The traffic reader: RealTraffic's aircraft datagrams on UDP port 49005, one comma-separated
// line per aircraft report, turned into filtered TrafficRecords for the traffic manager.
#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/util/geodesy.h"
#include "feed/traffic_record.h"
#include "feed/udp_reader.h"

namespace zeb {

// A GeoPos that one thread stores and others load as one unit.
class SharedGeoPos {
  public:
    GeoPos load() const {
        std::lock_guard lock(mutex_);
        return pos_;
    }
    void store(GeoPos p) {
        std::lock_guard lock(mutex_);
        pos_ = p;
    }

  private:
    mutable std::mutex mutex_;
    GeoPos pos_{};
};

// The fields of a traffic datagram that the reader reads, by their position in the line
// (numbered from 0 at the first comma field). The others (0, 6, 16, 18, 19, 21, 22, 24, 26, 27
// and every one after 28) are not read.
enum class TrafficField : std::uint8_t {
    Hexid = 1,          // the aircraft's number, decimal digits
    Latitude = 2,       // degrees
    Longitude = 3,      // degrees
    Altitude = 4,       // feet
    VerticalSpeed = 5,  // feet per minute
    Track = 7,          // degrees; may be empty
    GroundSpeed = 8,    // knots
    Callsign = 9,       // "null" for none
    Type = 10,          // type designator; "null", "0" or "ZZZZ" for none
    Registration = 11,  // "null" for none
    Origin = 12,        // airport code; "null" for none
    Destination = 13,   // airport code; "null" for none
    TimeStamp = 14,     // epoch seconds
    Source = 15,        // "F": a report without registration is dropped
    MessageKind = 17,   // "adsb_icao", bare or with a provider prefix, for a usable true heading
    TrueAirspeed = 20,  // knots; -1 for none
    Roll = 23,          // degrees; -1 or 0 for none
    TrueHeading = 25,   // degrees
    Category = 28,      // ADS-B emitter category
};

class TrafficReader : public UdpReader {
  public:
    TrafficReader();

    // Splits the datagram in message into fields and builds at most one record from them.
    void onMessage() override;
    // Cuts message into fields at every comma: two adjacent commas give an empty field, a
    // trailing comma none.
    void splitMessage();
    // Builds and queues at most one record from fields; never lets an exception out.
    void processLine();
    // Steps of processLine up to the queueing: true and the record filled when the report is
    // taken, false when it is dropped. Throws SysErrorException when a field does not convert
    // or the position is out of range.
    bool readRecord(TrafficRecord& rec);
    // Sets the registration; false when the report is to be dropped.
    bool takeRegistration(AcIdentity& id);
    // Sets the callsign; false when the report is to be dropped.
    bool takeCallsign(AcIdentity& id);

    // The current park airport as the reader sees it (set and cleared by the park airport
    // choice): its ICAO code, empty while none is set, and its position.
    void setParkAirport(const std::string& icao, GeoPos pos);
    void clearParkAirport();
    std::string parkAirportIcao() const;
    // The park airport's elevation in feet: set once its park file has been read, absent
    // while none is known.
    void setParkAirportElevation(std::optional<double> feet);
    std::optional<double> parkAirportElevation() const;

    // Callsigns of the reports in range while collectCallsigns is set; under trafficQueueMutex.
    std::set<std::string> liveCallsigns;
    std::vector<std::string_view> fields;  // the comma fields of the current datagram
    SharedGeoPos referencePos;             // centre of the range test: the user's position
    std::atomic<bool> collectCallsigns{false};

  protected:
    void onStop() override;

  private:
    // A field the datagram does not reach reads as an empty one.
    std::string_view field(TrafficField f) const {
        const auto i = static_cast<std::size_t>(f);
        return i < fields.size() ? fields[i] : std::string_view();
    }
    // The steps of readRecord. The time stamp counts for the feed even when the report is dropped.
    void readTimeStamp(TrafficRecord& rec);
    // Latitude and longitude; false when the position lies outside the range around the user.
    bool readPosition(PosReport& pos);
    // The callsign into liveCallsigns while collectCallsigns is set.
    void collectCallsign();
    // Type, aircraft number, callsign, origin and destination; false when the report is dropped.
    bool readIdentity(TrafficRecord& rec);
    void readHeadingAndTrack(PosReport& pos);
    // Ground speed, altitude with the ground decision, vertical speed, roll and true airspeed.
    void readHeightAndSpeeds(PosReport& pos);
    // The altitude as the record keeps it: 0 for an aircraft on the ground.
    double groundDecision(double altitude, double groundSpeed) const;
    // The emitter category and type, the ceiling near the park airport, ground traffic only
    // around the park airport.
    bool passesFilters(const TrafficRecord& rec) const;

    std::atomic<double> parkAirportElevation_{std::numeric_limits<double>::quiet_NaN()};
    mutable std::mutex parkAirportMutex_;
    std::string parkAirportIcao_;
    GeoPos parkAirportPos_{};
};

// The one traffic reader of the process.
extern TrafficReader trafficReader;

// Traffic records for the traffic manager: appended by the traffic reader thread while
// acceptTrafficFlag is set, taken from the front on the main loop thread. Both under
// trafficQueueMutex.
extern std::deque<TrafficRecord> trafficQueue;
extern bool acceptTrafficFlag;
extern std::mutex trafficQueueMutex;

// The most records trafficQueue holds. The intake takes every queued record each tick, so the
// queue holds one tick's reports while the main loop keeps up; the bound matters only while it
// does not (a stalled tick): 4096 records are six seconds of the busiest feed seen (685 reports
// a second from 5,000 aircraft in range), about 1.5 MB.
inline constexpr std::size_t trafficQueueLimit = 4096;
// Records the full queue dropped since the intake last logged them; under trafficQueueMutex.
extern std::uint64_t trafficQueueDropped;
// Appends the record to trafficQueue; the caller holds trafficQueueMutex. A full queue first
// makes room down to three quarters of its bound: the oldest reports of aircraft that have a
// newer one queued go first, and only when every queued report is some aircraft's newest, the
// oldest reports. The dropped records are counted in trafficQueueDropped.
void gf_queueTrafficRecord(TrafficRecord&& rec);

// The traffic reader's thread body (started detached with trafficUdpPort).
void gf_trafficReaderThread(uint16_t port);

// The texts of the conversion errors.
std::string lf_fieldErrorText(std::string_view format, std::string_view field);
std::string lf_altitudeErrorText(std::string_view format, std::string_view field4, std::string_view datagram);
std::string lf_headingErrorText(std::string_view format, double heading);

}  // namespace zeb
