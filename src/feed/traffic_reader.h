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

class TrafficReader : public UdpReader {
  public:
    TrafficReader();

    // Splits the datagram in message into fields and builds at most one record from them.
    void onMessage() override;
    // Builds and queues at most one record from fields; never lets an exception out.
    void processLine();
    // Steps of processLine up to the queueing: true and the record filled when the report is
    // taken, false when it is dropped. Throws SysErrorException when a field does not convert
    // or the position is out of range.
    bool readRecord(TrafficRecord& rec);
    // Sets the registration from field 11; false when the report is to be dropped.
    bool takeRegistration(AcIdentity& id);
    // Sets the callsign from field 9; false when the report is to be dropped.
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
    std::string_view field(std::size_t i) const { return i < fields.size() ? fields[i] : std::string_view(); }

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

// The traffic reader's thread body (started detached with TRAFFIC_PORT).
void gf_trafficReaderThread(uint16_t port);

// The texts of the conversion errors.
std::string lf_fieldErrorText(std::string_view format, std::string_view field);
std::string lf_altitudeErrorText(std::string_view format, std::string_view field4, std::string_view datagram);
std::string lf_headingErrorText(std::string_view format, double heading);

}  // namespace zeb
