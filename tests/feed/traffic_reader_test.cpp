/*
 * Feeds hand-made and recorded traffic datagrams straight into a TrafficReader, without sockets or
 * threads, and checks which records come out. The fixture offers two paths: feed runs onMessage as
 * a whole and leaves its results in trafficQueue, while read and readWith stop after splitMessage
 * and readRecord, so that exceptions and dropped reports show in the test. Many tests take one
 * good report and change single fields of it by index. The outcome also depends on state such as
 * lateralRangeNm, acceptTrafficFlag and the park airport, which the fixture sets beforehand. The
 * last test fills the queue directly, without the reader.
 */
#include "feed/traffic_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/errors.h"
#include "base/util/geodesy.h"
#include "feed/feed_state.h"
#include "feed_test_support.h"
#include "traffic/ai_tick.h"
#include "traffic/park_airport_choice.h"

using namespace zeb;
using namespace std::chrono_literals;
using feed_test::waitFor;

namespace {

// Both the reference position and the park airport. The base report at 50.05, 8.57 lies about 1 nm
// north of it (0.0167 degrees of latitude), inside the 40 nm range and the 5 nm ground limit.
constexpr GeoPos eddf{50.0333, 8.5706};
// In feet, like the altitudes in the reports: the base report at 5000 ft is 4636 ft above the
// field.
constexpr double eddfElevation = 364;

// A valid airborne ADS-B report near EDDF, field by field; tests change single fields.
std::vector<std::string> baseFields() {
    // The tests address these 31 fields by zero-based index, for example 4 altitude, 8 ground
    // speed, 14 time stamp, 17 source, 25 true heading. Inserting or removing one shifts the
    // meaning of the indices after it.
    return {"RTTFC",  "3456789", "50.05",  "8.57",  "5000", "-800",         "1",   "249.0",  "220.0",
            "DLH4AB", "A320",    "D-AIZB", "EDDM",  "EDDF", "1766318400.5", "X",   "3c6444", "adsb_icao",
            "5150",   "5000",    "240",    "200",   "0.35", "5.0",          "246", "249.5",  "250",
            "10",     "A3",      "0",      "1013.2"};
}

std::string join(const std::vector<std::string>& f) {
    std::string s;
    for (std::size_t i = 0; i < f.size(); ++i) {
        // The comma goes in front of each field except the first, so no trailing comma arises, and
        // an empty field remains as two adjacent commas.
        s += (i ? "," : "") + f[i];
    }
    return s;
}

class TrafficReaderTest : public feed_test::LoggedTest {
  protected:
    TrafficReader reader;
    // A member rather than a local, because tests look at reader.fields, which holds string views,
    // after feed has returned.
    std::string text;

    TrafficReaderTest() {
        lateralRangeNm = 40.0;
        reader.referencePos.store(eddf);
        reader.setParkAirport("EDDF", eddf);
        reader.setParkAirportElevation(eddfElevation);
        // With the intake closed onMessage queues nothing, and the tests that look at trafficQueue
        // after feed would find it empty.
        acceptTrafficFlag = true;
    }

    // Hands one datagram to the reader, as the receive loop does.
    void feed(const std::string& datagram) {
        text = datagram;
        reader.message = text;
        reader.onMessage();
    }
    // Splits and reads one line without queueing: the record, or nothing when dropped.
    std::optional<TrafficRecord> read(const std::vector<std::string>& f) {
        // There are three outcomes: a record, nothing when a filter drops the report, and a
        // SysErrorException when a field does not convert. The exception passes through to the
        // caller here, whereas onMessage keeps it to itself.
        text = join(f);
        reader.message = text;
        reader.splitMessage();
        TrafficRecord rec;
        if (!reader.readRecord(rec)) {
            return std::nullopt;
        }
        return rec;
    }
    // The keys are field indices and must stay below 31, since operator[] on the vector checks no
    // bounds.
    std::optional<TrafficRecord> readWith(std::map<int, std::string> changes) {
        auto f = baseFields();
        for (auto& [i, v] : changes) {
            f[static_cast<std::size_t>(i)] = v;
        }
        return read(f);
    }
};

}  // namespace

TEST_F(TrafficReaderTest, BaseReportBecomesAFullRecord) {
    auto rec = readWith({});
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->hexid, 3456789u);
    EXPECT_EQ(rec->callsign, "DLH4AB");
    EXPECT_EQ(rec->type, "A320");
    EXPECT_EQ(rec->registration, "D-AIZB");
    EXPECT_EQ(rec->origin, "EDDM");
    EXPECT_EQ(rec->destination, "EDDF");
    EXPECT_TRUE(rec->opr.empty() && rec->callsign1.empty() && rec->callsign2.empty());
    EXPECT_DOUBLE_EQ(rec->timeStamp, 1766318400.5);
    // The feed time is already set by splitting and reading, as readWith does not call onMessage.
    EXPECT_DOUBLE_EQ(latestFeedTime.load(), 1766318400.5);
    const PosReport& p = rec->pos;
    EXPECT_DOUBLE_EQ(p.lat, 50.05);
    EXPECT_DOUBLE_EQ(p.lon, 8.57);
    EXPECT_DOUBLE_EQ(p.altitude, 5000);
    EXPECT_TRUE(p.airborne);
    EXPECT_DOUBLE_EQ(p.groundSpeed, 220);
    EXPECT_DOUBLE_EQ(p.track, 249);
    EXPECT_DOUBLE_EQ(p.verticalSpeed, -800);
    EXPECT_DOUBLE_EQ(p.tas, 240);
    ASSERT_TRUE(p.roll);
    // The reader turns the sign round and converts to radians: 5.0 in field 23 becomes about
    // -0.0873.
    EXPECT_DOUBLE_EQ(*p.roll, -5.0 * 0.017453292519943295);
    ASSERT_TRUE(p.trueHeading);
    // The heading comes from field 25 (249.5) and is kept in radians, about 4.355, while the track
    // from field 7 stays in degrees.
    EXPECT_DOUBLE_EQ(*p.trueHeading, 249.5 * 0.017453292519943295);
    EXPECT_TRUE(p.headingFromAdsb);
    EXPECT_FALSE(p.stopped);
}

// The whole text of each exception is compared, so a changed code, label or number format fails
// here as well.
TEST_F(TrafficReaderTest, FieldsThatDoNotConvertThrowTheirCodeAndText) {
    struct Case {
        int field;
        std::string value;
        std::string what;
    };
    // The altitude error quotes the complete datagram, so the expected text has to be joined from
    // the same fields that readWith will send.
    const std::string datagramWithBadAltitude = [] {
        auto f = baseFields();
        f[4] = "high";
        return join(f);
    }();
    // Conversion is strict: a leading blank or a plus sign is refused. The range error prints both
    // coordinates with six decimals, even though just one of them is out of range. 4294967296 is
    // one more than a 32-bit unsigned number holds.
    const Case cases[] = {
        {14, "", "sys error 741: timestamp:"},
        {2, "north", "sys error 742: lat:north"},
        {2, " 50.1", "sys error 742: lat: 50.1"},
        {3, "+8.5", "sys error 743: lon:+8.5"},
        {2, "90.5", "sys error 744: lalo:90.500000,8.570000"},
        {3, "-180.01", "sys error 744: lalo:50.050000,-180.010000"},
        {25, "", "sys error 745: true heading:"},
        {25, "360.5", "sys error 746: true heading:360.50"},
        {1, "X123", "sys error 640: hexid incorrectX123"},
        {1, "4294967296", "sys error 640: hexid incorrect4294967296"},
        {8, "fast", "sys error 747: gs:fast"},
        {4, "high", "sys error 641: altitude high incorrect, from: " + datagramWithBadAltitude},
        {7, "west", "sys error 648: track incorrect west"},
        {5, "1e999", "sys error 748: vs:1e999"},
        {23, "level", "sys error 750: roll:level"},
        {20, "n/a", "sys error 691: TAS incorrectn/a"},
    };
    for (const Case& c : cases) {
        try {
            readWith({{c.field, c.value}});
            // ADD_FAILURE does not leave the test, so the remaining rows still run. An exception
            // of another type is not caught here and ends the test as failed.
            ADD_FAILURE() << "no error for field " << c.field << " = " << c.value;
        } catch (const SysErrorException& e) {
            EXPECT_EQ(std::string(e.what()), c.what) << "field " << c.field;
        }
    }
    // A datagram with such a field is lost silently.
    feed(datagramWithBadAltitude);
    EXPECT_TRUE(trafficQueue.empty());
    EXPECT_FALSE(logHas("exception in processLine"));
}

// Common number parsers accept nan and inf in any case of letters. A NaN compares false with
// everything, so a range check made of comparisons could let it through; the conversion itself has
// to refuse it, with the same codes as for other text.
TEST_F(TrafficReaderTest, NonFiniteNumbersDoNotConvert) {
    const std::string datagramWithNanAltitude = [] {
        auto f = baseFields();
        f[4] = "nan";
        return join(f);
    }();
    const std::pair<std::map<int, std::string>, std::string> cases[] = {
        {{{14, "inf"}}, "sys error 741: timestamp:inf"},
        {{{2, "nan"}}, "sys error 742: lat:nan"},
        {{{3, "-infinity"}}, "sys error 743: lon:-infinity"},
        {{{4, "nan"}}, "sys error 641: altitude nan incorrect, from: " + datagramWithNanAltitude},
        {{{8, "inf"}}, "sys error 747: gs:inf"},
        {{{7, "NaN"}}, "sys error 648: track incorrect NaN"},
        {{{25, "nan"}}, "sys error 745: true heading:nan"},
        {{{5, "-inf"}}, "sys error 748: vs:-inf"},
        {{{23, "nan"}}, "sys error 750: roll:nan"},
        {{{20, "INF"}}, "sys error 691: TAS incorrectINF"},
    };
    for (const auto& [changes, what] : cases) {
        try {
            readWith(changes);
            ADD_FAILURE() << "no error for " << changes.begin()->second << " in field " << changes.begin()->first;
        } catch (const SysErrorException& e) {
            EXPECT_EQ(std::string(e.what()), what);
        }
    }
    feed(datagramWithNanAltitude);
    EXPECT_TRUE(trafficQueue.empty());
}

TEST_F(TrafficReaderTest, FiltersDropReports) {
    // The flag says whether a record comes out; a dropped report gives false without an exception.
    // The rows sit on the limits: 12 characters of registration are kept and 13 are not, a type
    // has at most 4, and aircraft number 10000 is dropped while 10001 passes. A report needs a
    // callsign or a registration, so a "null" callsign alone does no harm.
    const std::pair<std::map<int, std::string>, bool> cases[] = {
        // registration: too long or "null" is empty; empty with source "F" drops
        {{{11, "D-ABCDEFGHIJK"}, {15, "F"}}, false},
        {{{11, "null"}, {15, "F"}}, false},
        {{{11, "null"}, {15, "T"}}, true},
        {{{11, "D-ABCDEFGHIJ"}, {15, "F"}}, true},
        // type
        {{{10, "ZZZZ"}}, false},
        {{{10, "0"}}, false},
        {{{10, "null"}}, false},
        {{{10, "A3200"}}, false},
        {{{10, "GLID"}}, false},
        {{{10, "BALL"}}, false},
        {{{10, "B738"}}, true},
        // emitter category
        {{{28, "B1"}}, false},
        {{{28, "C2"}}, false},
        {{{28, ""}}, false},
        {{{28, "b1"}}, true},
        {{{28, "A7"}}, true},
        // aircraft number
        {{{1, "10000"}}, false},
        {{{1, "10001"}}, true},
        {{{1, "123abc"}}, false},
        // callsign
        {{{9, "ERARMTR0"}}, false},
        {{{9, "null"}}, true},
        {{{9, "null"}, {11, "null"}}, false},
        {{{9, "A@B"}, {11, "null"}}, false},
        // positions on the edge
        {{{2, "0.0005"}, {3, "0.06"}}, false},  // accepted, but 3000 nm away
    };
    for (const auto& [changes, taken] : cases) {
        std::string what;
        for (const auto& [i, v] : changes)
            what += fmt::format("[{}]={} ", i, v);
        EXPECT_EQ(readWith(changes).has_value(), taken) << what;
    }
    auto rec = readWith({{9, "A@B"}});
    ASSERT_TRUE(rec);
    // The "@" empties the callsign, and the report survives because the registration D-AIZB is
    // still there.
    EXPECT_EQ(rec->callsign, "");
    // Digits are read up to the first other character. That is also why "123abc" above is dropped:
    // it counts as 123, below the limit.
    EXPECT_EQ(readWith({{1, "10001abc"}})->hexid, 10001u);

    // The zero box and the poles.
    reader.referencePos.store({0, 0});
    EXPECT_THROW(readWith({{2, "0.0005"}, {3, "0.01"}}), SysErrorException);
    EXPECT_NO_THROW(readWith({{2, "0.0005"}, {3, "0.06"}}));
    reader.referencePos.store({90, -180});
    // The limits of 90 and 180 degrees belong to the valid range, whereas -180.01 is refused.
    EXPECT_TRUE(readWith({{2, "90"}, {3, "-180"}}));
}

// Shows the order of the steps: the range test comes before a callsign is collected, and
// collecting comes before the type filter.
TEST_F(TrafficReaderTest, RangeTestAndCallsignCollection) {
    lateralRangeNm = 10.0;
    const GeoPos at10 = gf_destinationPoint(eddf, 0.0, 10.0 * feetPerNm);
    const GeoPos beyond = gf_destinationPoint(eddf, 0.0, 10.02 * feetPerNm);
    // The limit is set to the computed distance of at10 itself, so that this point lies exactly on
    // it and must still pass. With a plain 10.0, rounding could tip it to either side.
    lateralRangeNm = gf_distanceNm(eddf, at10);
    reader.collectCallsigns = true;
    auto at = [](GeoPos p) {
        // 17 significant digits bring a double back unchanged from text, so the reader measures
        // the same point as the line above that set the limit.
        return std::map<int, std::string>{{2, fmt::format("{:.17g}", p.lat)}, {3, fmt::format("{:.17g}", p.lon)}};
    };

    auto m = at(at10);
    m[9] = "INRANGE1";
    EXPECT_TRUE(readWith(m));
    m = at(beyond);
    m[9] = "FARAWAY1";
    EXPECT_FALSE(readWith(m));
    m = at(at10);
    m[9] = "GLIDER1";
    m[10] = "GLID";
    EXPECT_FALSE(readWith(m));  // dropped by the type filter, but its callsign is collected
    m[9] = "null";
    readWith(m);
    m[9] = "X@Y";
    readWith(m);
    // FARAWAY1 was out of range, and "null" and "X@Y" are not usable callsigns, so none of them is
    // in the set.
    EXPECT_EQ(reader.liveCallsigns, (std::set<std::string>{"GLIDER1", "INRANGE1"}));
}

// A report taken as on the ground gets altitude 0, is not airborne and loses its roll. It is kept
// only near a park airport.
TEST_F(TrafficReaderTest, GroundDecision) {
    struct Case {
        std::string altitude, speed;
        std::optional<double> elevation;
        bool parkAirport;
        std::optional<double> expectedAltitude;  // nothing: dropped
    };
    // The slower the aircraft, the higher it may be and still count as on the ground: at 90 ft
    // above the field 75 kt is ground and 85 kt is not, at 120 ft the change lies between 43 and
    // 44 kt. At 30 kt even 15000 ft counts as ground. Without an elevation the height above the
    // field is unknown, and 500 ft stays 500 ft.
    const Case cases[] = {
        {"-50", "10", eddfElevation, true, 0.0},
        {"500", "100", 460.0, true, 0.0},  // 40 ft above the field at 100 kt
        {"500", "100", std::nullopt, true, 500.0},
        {"550", "75", 460.0, true, 0.0},  // 90 ft at 75 kt
        {"550", "85", 460.0, true, 550.0},
        {"580", "43", 460.0, true, 0.0},  // 120 ft at 43 kt
        {"580", "44", 460.0, true, 580.0},
        {"400", "140", 460.0, true, 0.0},  // below the field
        {"15000", "30", eddfElevation, true, 0.0},
        {"15000", "30", eddfElevation, false, std::nullopt},  // on the ground, no park airport
        {"15000", "36", eddfElevation, false, 15000.0},
    };
    for (const Case& c : cases) {
        // One reader serves all rows, so elevation and park airport are set or cleared anew each
        // time; a value left from the row before would change the outcome.
        reader.setParkAirportElevation(c.elevation);
        if (c.parkAirport)
            reader.setParkAirport("EDDF", eddf);
        else
            reader.clearParkAirport();
        auto rec = readWith({{4, c.altitude}, {8, c.speed}});
        const std::string what = c.altitude + " ft " + c.speed + " kt";
        // Has to be an ASSERT: the lines below dereference expectedAltitude whenever there is a
        // record.
        ASSERT_EQ(rec.has_value(), c.expectedAltitude.has_value()) << what;
        if (rec) {
            EXPECT_EQ(rec->pos.altitude, *c.expectedAltitude) << what;
            EXPECT_EQ(rec->pos.airborne, *c.expectedAltitude != 0) << what;
            if (!rec->pos.airborne) {
                // The base report carries a roll of 5.0, so an empty roll here means that it was
                // discarded.
                EXPECT_FALSE(rec->pos.roll) << what;
            }
        }
    }
    // On the ground more than 5 nm from the park airport.
    reader.setParkAirport("EDDF", eddf);
    // 5.2 nm is past the 5 nm limit but well within the 40 nm range, so the range test cannot be
    // what drops the report.
    const GeoPos far = gf_destinationPoint(eddf, 1.0, 5.2 * feetPerNm);
    EXPECT_FALSE(readWith({{2, fmt::format("{}", far.lat)}, {3, fmt::format("{}", far.lon)}, {4, "0"}, {8, "10"}}));
}

// The ceiling is 3000 ft above the field and belongs to the allowed range: with an elevation of
// 100 ft, 3100 passes and 3101 is dropped. It applies only while parkAirportLoaded is set.
TEST_F(TrafficReaderTest, AutoRangeCeilingNearTheParkAirport) {
    autoRange10 = true;
    parkAirportLoaded = true;
    reader.setParkAirportElevation(100.0);
    EXPECT_TRUE(readWith({{4, "3100"}}));
    EXPECT_FALSE(readWith({{4, "3101"}}));
    parkAirportLoaded = false;
    EXPECT_TRUE(readWith({{4, "3101"}}));
}

TEST_F(TrafficReaderTest, TrueHeadingTrackRollAndAirspeed) {
    const double deg = 0.017453292519943295;
    struct Case {
        std::map<int, std::string> changes;
        std::optional<double> heading;
        double track;
    };
    // North is given as 360 degrees (2 pi), not 0. An empty track takes over the true heading, 90
    // in one row, and becomes 0 if there is none. A heading of -5 is ignored without an error, and
    // with source mlat even an empty one is accepted. The source has to end in adsb_icao, and the
    // rows show which prefixes still count.
    const Case cases[] = {
        {{{25, "0"}, {7, ""}}, 6.283185307179586, 360.0}, {{{25, "0"}, {7, "0"}}, 6.283185307179586, 360.0},
        {{{25, "360"}}, 6.283185307179586, 249.0},        {{{25, "-5"}}, std::nullopt, 249.0},
        {{{25, "90"}, {7, ""}}, 90 * deg, 90.0},          {{{17, "X_adsb_icao"}}, 249.5 * deg, 249.0},
        {{{17, "ID_adsb_icao"}}, 249.5 * deg, 249.0},     {{{17, "ID_X_adsb_icao"}}, 249.5 * deg, 249.0},
        {{{17, "ID__adsb_icao"}}, std::nullopt, 249.0},   {{{17, "adsb_icao_x"}}, std::nullopt, 249.0},
        {{{17, "_adsb_icao"}}, std::nullopt, 249.0},      {{{17, "mlat"}, {25, ""}}, std::nullopt, 249.0},
        {{{17, "mlat"}, {7, ""}}, std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        auto rec = readWith(c.changes);
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->pos.trueHeading.has_value(), c.heading.has_value()) << c.changes.begin()->second;
        if (c.heading) {
            EXPECT_DOUBLE_EQ(*rec->pos.trueHeading, *c.heading);
        }
        EXPECT_EQ(rec->pos.headingFromAdsb, c.heading.has_value());
        EXPECT_NEAR(rec->pos.track, c.track, 1e-9);
    }
    // A roll of zero or below gives no roll at all; a positive one is stored negated, in radians.
    EXPECT_FALSE(readWith({{23, "-1"}})->pos.roll);
    EXPECT_FALSE(readWith({{23, "0"}})->pos.roll);
    EXPECT_DOUBLE_EQ(*readWith({{23, "10"}})->pos.roll, -0.17453292519943295);

    // An airspeed of -1 is replaced by a value that depends on altitude. The upper end of each
    // step belongs to it: 2000 ft gives 180 kt, 2000.5 ft already 220 kt.
    const std::pair<std::string, double> tas[] = {{"2000", 180},  {"2000.5", 220}, {"5000", 220},
                                                  {"10000", 250}, {"20000", 350},  {"20000.5", 430}};
    for (const auto& [alt, expected] : tas) {
        EXPECT_EQ(readWith({{4, alt}, {20, "-1"}})->pos.tas, expected) << alt;
    }
    // Zero counts as a reported airspeed and is not replaced.
    EXPECT_EQ(readWith({{20, "0"}})->pos.tas, 0);
    EXPECT_EQ(readWith({{4, "0"}, {8, "10"}, {20, "-1"}})->pos.tas, 180);
}

TEST_F(TrafficReaderTest, SplittingVehiclesAndQueueing) {
    feed("a,,b,");
    // A comma at the end opens no further field, while an empty field in the middle or at the
    // start is kept.
    EXPECT_EQ(reader.fields, (std::vector<std::string_view>{"a", "", "b"}));
    feed(",x");
    EXPECT_EQ(reader.fields, (std::vector<std::string_view>{"", "x"}));
    feed("");
    EXPECT_TRUE(reader.fields.empty());
    feed("single");
    EXPECT_EQ(reader.fields.size(), 1u);

    // Fewer than 29 fields never give a record, but the time stamp counts.
    auto f = baseFields();
    // Fields 0 to 19 remain, so the time stamp in field 14 is still there to be read.
    f.resize(20);
    f[14] = "1766318111";
    feed(join(f));
    EXPECT_TRUE(trafficQueue.empty());
    EXPECT_EQ(latestFeedTime.load(), 1766318111);

    // A vehicle changes nothing, not even the feed time.
    f = baseFields();
    f[9] = "FOLLOW1 VEH";
    f[14] = "1766318222";
    feed(join(f));
    EXPECT_TRUE(trafficQueue.empty());
    EXPECT_EQ(latestFeedTime.load(), 1766318111);

    // While the intake is closed nothing is queued, but the feed time advances.
    acceptTrafficFlag = false;
    f = baseFields();
    f[14] = "1766318333";
    feed(join(f));
    EXPECT_TRUE(trafficQueue.empty());
    EXPECT_EQ(latestFeedTime.load(), 1766318333);

    acceptTrafficFlag = true;
    aiTick = 1234;
    feed(join(baseFields()));
    // Stops the test when nothing was queued, as front() on an empty queue is undefined.
    ASSERT_EQ(trafficQueue.size(), 1u);
    // A record falls due 3000 ticks after the aiTick at which it was queued: 1234 + 3000 = 4234.
    EXPECT_EQ(trafficQueue.front().pos.dueTick, 4234);
    EXPECT_EQ(trafficQueue.front().callsign, "DLH4AB");
}

TEST_F(TrafficReaderTest, SampleTrafficReadsAsPlannedAroundEddf) {
    std::ifstream in(dvtn_test::sourceDir() / "data" / "sample_traffic.txt");
    ASSERT_TRUE(in);
    std::set<std::string> taken;
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const std::size_t before = trafficQueue.size();
        feed(line);
        // A grown queue means that this line gave a record, which is then the last one. This holds
        // as long as the queue stays below trafficQueueLimit, since at the limit it shrinks
        // instead.
        if (trafficQueue.size() > before) {
            taken.insert(trafficQueue.back().callsign);
        }
    }
    EXPECT_GT(lines, 3000u);
    EXPECT_GT(trafficQueue.size(), lines * 8 / 10);
    EXPECT_GE(taken.size(), 30u);
    // The glider is filtered; the vehicle's lines are ignored before they are split.
    for (const auto& cs : taken) {
        EXPECT_EQ(cs.find("GLID"), std::string::npos) << cs;
        EXPECT_EQ(cs.find("VEH"), std::string::npos) << cs;
    }
    std::size_t onGround = 0;
    for (const auto& rec : trafficQueue) {
        onGround += rec.pos.airborne ? 0 : 1;
    }
    EXPECT_GT(onGround, 300u);  // departures, arrivals and parked aircraft at their stands
}

TEST_F(TrafficReaderTest, DamagedLinesNeverEscapeTheReader) {
    // Lines of the sample cut, doubled and overwritten at random places: whatever arrives, the
    // reader keeps going and logs no unexpected exception.
    std::mt19937 rng(7);
    const std::string base = join(baseFields());
    // Separators, signs, exponents and the letters of nan, inf and null, to hit the special cases
    // of splitting and converting more often than random bytes would.
    const std::string alphabet = "0123456789,.-+eEnaifINF @null_F";
    for (int i = 0; i < 20000; ++i) {
        std::string line = base;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the last character. That is right for an insertion,
            // which then appends, but the other two edits have to check for it first.
            const std::size_t at = rng() % (line.size() + 1);
            switch (rng() % 3) {
                case 0:
                    line.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
                case 1:
                    if (at < line.size())
                        line.erase(at, 1 + rng() % 8);
                    break;
                default:
                    if (at < line.size())
                        line[at] = alphabet[rng() % alphabet.size()];
                    break;
            }
        }
        feed(line);
    }
    EXPECT_FALSE(logHas("exception in processLine"));
    EXPECT_GT(trafficQueue.size(), 1000u);  // many damaged lines still hold a whole report
    // Whatever got through the damage must still keep the limits that FiltersDropReports tests one
    // by one.
    for (const auto& rec : trafficQueue) {
        EXPECT_GT(rec.hexid, 10000u);
        EXPECT_FALSE(rec.type.empty());
        EXPECT_LE(rec.type.size(), 4u);
        EXPECT_LE(rec.registration.size(), 12u);
    }
}

TEST_F(TrafficReaderTest, AFullQueueDropsTheOlderReportsOfAnAircraftFirst) {
    // The full queue makes room for a quarter of its bound at once. Records are told apart by
    // their time stamp, which counts up in queueing order.
    constexpr std::size_t limit = trafficQueueLimit, room = limit / 4;
    struct Case {
        const char* name;
        std::size_t distinct;  // the first records are one report each of as many aircraft,
                               // the others one aircraft's track
        std::vector<std::pair<std::size_t, std::size_t>> dropped;  // ranges [from, to) of records
    };
    // In the short track the queue holds 512 reports of one aircraft. Its newest stays, 511 go,
    // and the missing room - 511 come from the front of the queue. In the row without a track the
    // record that overflows the queue is the first of its aircraft.
    const std::vector<Case> cases = {
        // The track's oldest reports go, the single reports before them stay.
        {"a long track", limit / 2, {{limit / 2, limit / 2 + room}}},
        // Too few older reports of the track: they go, then the oldest reports.
        {"a short track", limit - 512, {{0, room - 511}, {limit - 512, limit - 1}}},
        // Every queued report is some aircraft's newest: the oldest go.
        {"no track", limit, {{0, room}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trafficQueue.clear();
        trafficQueueDropped = 0;
        // Runs to limit inclusive, one record more than fits, so that the last call alone has to
        // make room.
        for (std::size_t i = 0; i <= limit; ++i) {
            TrafficRecord r;
            r.hexid = i < c.distinct ? 20000u + static_cast<std::uint32_t>(i) : 99999u;
            r.timeStamp = static_cast<double>(i);
            gf_queueTrafficRecord(std::move(r));
        }
        EXPECT_EQ(trafficQueueDropped, room);
        std::vector<double> kept;
        for (std::size_t i = 0; i <= limit; ++i)
            if (std::none_of(c.dropped.begin(), c.dropped.end(), [i](auto r) { return i >= r.first && i < r.second; }))
                kept.push_back(static_cast<double>(i));
        std::vector<double> queued;
        for (const TrafficRecord& r : trafficQueue)
            queued.push_back(r.timeStamp);
        // Comparing the whole sequence also proves that the surviving records keep their order.
        EXPECT_EQ(queued, kept);
        EXPECT_EQ(queued.size(), limit - room + 1);
    }
}
