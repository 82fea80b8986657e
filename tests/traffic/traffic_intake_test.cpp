// The intake of traffic records at feed rates: every queued record within the time budget of a
// tick, the queue's bound under a load the intake cannot keep up with, and the minute's count of
// dropped records in the log. The budget is measured on a stepped clock on which every reading
// costs a set time, so the tests do not depend on the machine's speed.
#include "traffic/traffic_intake.h"

#include <chrono>
#include <map>
#include <mutex>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/config_params.h"
#include "feed/traffic_reader.h"
#include "traffic/traffic_manager_calls.h"
#include "traffic_test_support.h"

namespace {

using namespace zeb;
using dvtn_test::TrafficTest;

// The intake's clock in these tests: each reading moves it on by the cost of one record.
std::chrono::steady_clock::time_point steppedNow{};
std::chrono::microseconds costPerRecord{0};
std::chrono::steady_clock::time_point lf_steppedClock() {
    steppedNow += costPerRecord;
    return steppedNow;
}

class TrafficIntakeTest : public TrafficTest {
  protected:
    void SetUp() override {
        TrafficTest::SetUp();
        gf_installTrafficManagerCalls();
        intakeClock = &lf_steppedClock;
        costPerRecord = std::chrono::microseconds(0);
        std::lock_guard lock(trafficQueueMutex);
        trafficQueue.clear();
        trafficQueueDropped = 0;
    }
    void TearDown() override {
        intakeClock = &std::chrono::steady_clock::now;
        TrafficTest::TearDown();
    }
    static std::size_t queued() {
        std::lock_guard lock(trafficQueueMutex);
        return trafficQueue.size();
    }
    // The intake's part of one tick, with the tick count moving on as gf_updateAI moves it.
    static void intakeTick() {
        lf_handleUdpMessages();
        aiTick.store(aiTick.load() + 1);
    }
    std::vector<std::string> droppedLines() const {
        std::vector<std::string> found;
        for (const std::string& l : logLines())
            if (l.starts_with("Traffic queue full: "))
                found.push_back(l);
        return found;
    }
    std::vector<std::string> logLines() const { return dvtn_test::readLines(folder.path() / "Log.txt"); }
};

TEST_F(TrafficIntakeTest, EveryQueuedRecordIsTakenWithinTheTickBudget) {
    struct Case {
        int costMicros;  // per record
        std::size_t firstTick;
    };
    // The first record is always taken; the budget of 300 us ends the tick's intake after the
    // record that reaches it.
    for (const Case c : {Case{0, 40}, Case{100, 3}, Case{299, 2}, Case{2000, 1}}) {
        SCOPED_TRACE(c.costMicros);
        liveAcs.clear();
        costPerRecord = std::chrono::microseconds(c.costMicros);
        for (std::uint32_t i = 0; i < 40; ++i)
            queue(record(20001 + i, fmt::format("DLH{}", i), 100, 50, 8 + 0.01 * i));
        lf_handleUdpMessages();
        EXPECT_EQ(liveAcs.size(), c.firstTick);
        EXPECT_EQ(queued(), 40 - c.firstTick);
        ASSERT_GT(liveAcs.size(), 0u);
        EXPECT_EQ(liveAcs.front().callsign, "DLH0");  // front first
        while (queued() > 0)
            lf_handleUdpMessages();
        EXPECT_EQ(liveAcs.size(), 40u);
    }
}

// Five minutes of 2,000 aircraft reporting every 2 s, 1,000 records a second, through the real
// reader, ten lines before every tick, as the reader thread queues them while the main loop runs.
class FeedLoad {
  public:
    static constexpr int aircraft = 2000, everyTicks = 200, minutes = 5;

    FeedLoad() {
        lateralRangeNm = 40.0;
        trafficReader.referencePos.store({50.0333, 8.5706});
        trafficReader.clearParkAirport();
        trafficReader.setParkAirportElevation(std::nullopt);
        gf_acceptTraffic(true);
    }
    // Sends the lines due before tick t.
    void send(std::int32_t t) {
        for (int i = t % everyTicks; i < aircraft; i += everyTicks) {
            const std::string stamp = fmt::format("{:.2f}", 1766318400 + t / 100.0);
            // Spread over 0.5 x 0.4 degrees around Frankfurt, flying east at 100 kt (slow enough
            // for every report to pass the thinning).
            const double lat = 50.0333 + (i % 50 - 25) * 0.01, lon = 8.5706 + (i / 50 - 20) * 0.01 + t * 7.2e-6;
            line_ = fmt::format(
                "RTTFC,{},{:.6f},{:.6f},5000,0,1,90.0,100.0,TST{},B738,D-T{},EDDM,EDDF,{},X,3c6444,mlat,5150,5000,"
                "100,200,0.35,0,246,90,250,10,A3,0,1013.2",
                30000 + i, lat, lon, i, i, stamp);
            trafficReader.message = line_;
            trafficReader.onMessage();
            newest_[30000 + static_cast<std::uint32_t>(i)] = std::strtod(stamp.c_str(), nullptr);
        }
    }
    // Each aircraft's newest report sent: its time stamp.
    const std::map<std::uint32_t, double>& newest() const { return newest_; }

  private:
    std::string line_;
    std::map<std::uint32_t, double> newest_;
};

TEST_F(TrafficIntakeTest, ABusyFeedStaysBoundedAndEveryNewestReportIsTakenBeforeItIsDue) {
    LOG.value = false;
    struct Case {
        const char* name;
        int costMicros;           // per record
        bool fills;               // the queue reaches its bound
        std::size_t droppedLogs;  // lines in five minutes
    };
    const std::vector<Case> cases = {
        // 15 records in a tick's budget: the intake keeps up, nothing stays queued.
        {"keeping up", 20, false, 0},
        // 3 records a tick, 300 a second: the queue fills to its bound within the first minute
        // and drops older reports from then on, counted once a minute.
        {"overloaded", 100, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gf_resetTraffic();
        costPerRecord = std::chrono::microseconds(c.costMicros);
        aiTick.store(1);  // the first minute's count is logged at tick 6000
        FeedLoad feed;
        const std::size_t logsBefore = droppedLines().size();
        std::size_t mostQueued = 0;
        const std::int32_t end = FeedLoad::minutes * 6000 + 1;
        while (aiTick.load() < end) {
            feed.send(aiTick.load());
            intakeTick();
            std::lock_guard lock(trafficQueueMutex);
            mostQueued = std::max(mostQueued, trafficQueue.size());
            // Front first: when the oldest queued record is not yet due, none is.
            if (!trafficQueue.empty()) {
                ASSERT_GT(trafficQueue.front().pos.dueTick, aiTick.load()) << "at tick " << aiTick.load();
            }
        }
        EXPECT_LE(mostQueued, trafficQueueLimit);
        EXPECT_EQ(mostQueued > trafficQueueLimit - 10, c.fills) << mostQueued;
        if (!c.fills) {
            EXPECT_EQ(mostQueued, 0u);
        }
        EXPECT_EQ(droppedLines().size() - logsBefore, c.droppedLogs);
        // The feed stops; the intake works off the queue, every aircraft ends at its newest report.
        while (queued() > 0)
            intakeTick();
        ASSERT_EQ(liveAcs.size(), feed.newest().size());
        for (const LiveAc& a : liveAcs)
            ASSERT_EQ(a.lastStamp, feed.newest().at(a.hexid)) << a.callsign;
    }
    // A full minute brings 60,000 records and takes 18,000; the others go a quarter of the bound
    // at a time.
    const auto lines = droppedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), fmt::format("Traffic queue full: {} reports dropped in the last minute",
                                        42000 / (trafficQueueLimit / 4) * (trafficQueueLimit / 4)));
}

}  // namespace
