// The two readers on real UDP sockets on loopback, each on its own thread as in the program.
#include <cstring>
#include <thread>

#include "base/config_params.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/feed_status.h"
#include "feed/traffic_reader.h"
#include "feed/weather_reader.h"
#include "feed_test_support.h"
#include "traffic/ai_tick.h"

using namespace zeb;
using namespace std::chrono_literals;
using feed_test::UdpSender;
using feed_test::waitFor;

namespace {

// Both lines pass the reader's filters with the fixture's settings. They differ in aircraft
// number, callsign and time stamp, so a test can tell which one was queued.
const std::string line1 =
    "RTTFC,3456789,50.05,8.57,5000,-800,1,249.0,220.0,DLH4AB,A320,D-AIZB,EDDM,EDDF,1766318400.5,X,"
    "3c6444,adsb_icao,5150,5000,240,200,0.35,5.0,246,249.5,250,10,A3,0,1013.2";
const std::string line2 =
    "RTTFC,3456790,50.06,8.58,6000,-800,1,249.0,230.0,BAW91,A320,G-EUUA,EGLL,EDDF,1766318401.5,X,"
    "4ca123,mlat,6150,6000,250,210,0.36,0,246,249.5,250,10,A3,0,1013.2";

// Runs a reader thread on a free port for one test, and stops it as the exit sequence does.
class ReaderRun {
  public:
    // The flag has to match the reader passed in: true with trafficReader, false with
    // weatherReader. Otherwise the wait below watches a reader that was never started.
    ReaderRun(UdpReader& reader, bool traffic) : reader_(reader) {
        thread_ = std::thread([traffic] {
            if (traffic)
                gf_trafficReaderThread(0);
            else
                gf_weatherReaderThread(0);
        });
        // Port 0 lets the system choose, so the number is known only after the bind on the other
        // thread. EXPECT is used because a constructor cannot contain a fatal ASSERT.
        EXPECT_TRUE(waitFor([&] { return reader.boundPort() != 0; }));
    }
    // Covers a test that a failed ASSERT leaves early: destroying a thread that is still joinable
    // would end the whole program.
    ~ReaderRun() { stop(); }
    uint16_t port() const { return reader_.boundPort(); }
    void stop() {
        // After the first join the thread is no longer joinable, so a test may call stop itself
        // and the destructor then does nothing.
        if (thread_.joinable()) {
            // Must come before the join, which would otherwise wait for a receive loop that nobody
            // has told to end.
            reader_.requestStop();
            thread_.join();
        }
    }

  private:
    UdpReader& reader_;
    std::thread thread_;
};

class UdpReaderTest : public feed_test::LoggedTest {
  protected:
    UdpSender sender;
    UdpReaderTest() {
        lateralRangeNm = 40.0;
        trafficReader.referencePos.store({50.0333, 8.5706});
        acceptTrafficFlag = true;
    }
    static std::size_t queued() {
        // The reader thread appends to the queue at the same time, so even reading its size needs
        // the mutex.
        std::lock_guard lock(trafficQueueMutex);
        return trafficQueue.size();
    }
};

}  // namespace

TEST_F(UdpReaderTest, DatagramsBecomeRecordsDue3000TicksLater) {
    // Set before the thread starts, so both records get the same due tick, 777 + 3000 = 3777.
    aiTick = 777;
    ReaderRun run(trafficReader, true);
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Receiving);
    // Starting the traffic reader marks the weather feed as receiving too, though no weather
    // reader runs here. The reverse does not hold, as WeatherInHpaInchesAndText shows.
    EXPECT_EQ(weatherStatus.load(), FeedStatus::Receiving);
    EXPECT_TRUE(logHas("          Traffic Reader connected"));
    sender.send(run.port(), line1);
    sender.send(run.port(), line2);
    ASSERT_TRUE(waitFor([] { return queued() == 2; }));
    {
        // The enclosing block releases the mutex before run.stop(); holding it during the join
        // could block a reader that still wants to queue a record.
        std::lock_guard lock(trafficQueueMutex);
        EXPECT_EQ(trafficQueue[0].callsign, "DLH4AB");
        EXPECT_EQ(trafficQueue[1].callsign, "BAW91");
        EXPECT_EQ(trafficQueue[0].pos.dueTick, 3777);
        EXPECT_EQ(trafficQueue[1].pos.dueTick, 3777);
    }
    EXPECT_EQ(latestFeedTime.load(), 1766318401.5);
    run.stop();
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Stopped);
    EXPECT_TRUE(logHas("Traffic Reader has stopped"));
    EXPECT_EQ(trafficReader.socket.load(), INVALID_NET_SOCKET);
}

TEST_F(UdpReaderTest, RepeatsFromAnotherPcAreCountedButHandedOnOnce) {
    rtOnThisPc = false;
    ReaderRun run(trafficReader, true);
    EXPECT_EQ(trafficReader.address.ip, NET_ANY);
    sender.send(run.port(), line1, feed_test::otherLocalAddress);
    sender.send(run.port(), line1);
    sender.send(run.port(), line2);
    // All three datagrams count as received, though the repeated line gives just one record.
    ASSERT_TRUE(waitFor([] { return trafficReader.datagramCount.load() == 3; }));
    ASSERT_TRUE(waitFor([] { return queued() == 2; }));
    // The queue may hold two records for a moment before a wrongly accepted repeat arrives as the
    // third. The pause gives such a record time to show up.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(queued(), 2u);
}

TEST_F(UdpReaderTest, RealTrafficOnThisPcHandsOnEveryDatagram) {
    rtOnThisPc = true;
    ReaderRun run(trafficReader, true);
    EXPECT_EQ(trafficReader.address.ip, NET_LOOPBACK);
    sender.send(run.port(), line2, feed_test::otherLocalAddress);  // not for this socket
    // In this mode the same line sent twice gives two records; repeats are not filtered out.
    sender.send(run.port(), line1);
    sender.send(run.port(), line1);
    ASSERT_TRUE(waitFor([] { return queued() == 2; }));
    EXPECT_EQ(trafficReader.datagramCount.load(), 2);
    std::lock_guard lock(trafficQueueMutex);
    // The stray datagram was sent first and carries BAW91, so it would stand at the front had it
    // been received.
    EXPECT_EQ(trafficQueue[0].callsign, "DLH4AB");
}

TEST_F(UdpReaderTest, OversizedDatagramsAndNulBytes) {
    rtOnThisPc = true;
    ReaderRun run(trafficReader, true);
    // A datagram that fills the whole buffer leaves no room for the NUL: logged and dropped.
    sender.send(run.port(), std::string(16384, 'x'));
    ASSERT_TRUE(waitFor([&] { return logHas("buffer overrun: 16384 bytes"); }));
    // One longer than the buffer is dropped without a word; one byte less than the buffer is
    // handled (a valid line padded with unread fields).
    sender.send(run.port(), std::string(20000, 'y'));
    std::string fits = line1 + ",";
    // The comma is already part of the size here, so the padding fills the datagram to exactly
    // 16383 bytes. It forms one more field behind the 31 the line has.
    fits += std::string(16383 - fits.size(), '9');
    ASSERT_EQ(fits.size(), 16383u);
    sender.send(run.port(), fits);
    ASSERT_TRUE(waitFor([] { return queued() == 1; }));
    // Neither of the two oversized datagrams was counted.
    EXPECT_EQ(trafficReader.datagramCount.load(), 1);
    // A NUL inside a datagram ends its text.
    std::string withNul = line2 + std::string(1, '\0') + ",garbage";
    sender.send(run.port(), withNul);
    ASSERT_TRUE(waitFor([] { return queued() == 2; }));
    std::lock_guard lock(trafficQueueMutex);
    EXPECT_EQ(trafficQueue[1].callsign, "BAW91");
    EXPECT_EQ(trafficReader.message, line2);
}

// The threads are started without ReaderRun, which would wait for a bound port that never comes.
// They end by themselves after the failed bind, so the joins need no stop request.
TEST_F(UdpReaderTest, PortInUseStopsTheReaderWithAnError) {
    NetSocket holder = gf_netUdpSocket();
    ASSERT_TRUE(gf_netBind(holder, {NET_ANY, 0}));
    // Bound with port 0, so the real number has to be asked for before a reader can be sent to the
    // same port.
    const uint16_t port = gf_netLocalAddress(holder).port;
    std::thread t([port] { gf_trafficReaderThread(port); });
    t.join();
    EXPECT_TRUE(logHas("          Traffic Reader disconnected"));
    // 10048 is the Winsock number for an address already in use.
    EXPECT_TRUE(
        logHas("The TrafficReader  has stopped with an error: sys error 32: bind to stream socket "
               "failed with error: 10048 Address already in use"));
    EXPECT_TRUE(readerErrorFlag.load());
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Stopped);  // unchanged
    EXPECT_EQ(trafficReader.socket.load(), INVALID_NET_SOCKET);
    // The failed start was undone as well: the count is back at 0 although holder is still open.
    EXPECT_EQ(gf_netStartCount(), 0);

    // Cleared so that the check further down proves that the weather reader sets the flag itself.
    readerErrorFlag = false;
    std::thread w([port] { gf_weatherReaderThread(port); });
    w.join();
    EXPECT_TRUE(logHas("          QNH Reader disconnected"));
    EXPECT_TRUE(logHas("The WeatherReader has stopped with an error: sys error 32"));
    EXPECT_TRUE(readerErrorFlag.load());
    // Closed only after both attempts; released earlier, the port would be free and the second
    // bind would succeed.
    gf_netClose(holder);
}

TEST_F(UdpReaderTest, WeatherInHpaInchesAndText) {
    ReaderRun run(weatherReader, false);
    EXPECT_EQ(weatherStatus.load(), FeedStatus::Receiving);
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Stopped);
    EXPECT_TRUE(logHas("          QNH Reader connected"));
    sender.send(run.port(), R"({"ICAO":"EDDF","QNH":1009})");
    ASSERT_TRUE(waitFor([] { return qnhHpa.load() == 1009; }));
    // Hundredths of an inch of mercury: 29.50 x 33.864 is about 999 hPa. Each datagram here leads
    // to a different value, so each wait proves that its own datagram has arrived.
    sender.send(run.port(), R"({"QNH":2950})");
    ASSERT_TRUE(waitFor([] { return qnhHpa.load() == 999; }));
    sender.send(run.port(), R"({"QNH":"1021"})");
    ASSERT_TRUE(waitFor([] { return qnhHpa.load() == 1021; }));
    // Read without waiting, so the test relies on qnhShown being set by the time qnhHpa holds the
    // new value.
    EXPECT_EQ(mainWindow.qnhShown.load(), 1021);
    run.stop();
    EXPECT_TRUE(logHas("QNH Reader has stopped"));
    EXPECT_EQ(weatherStatus.load(), FeedStatus::Receiving);  // the weather reader leaves its status as it is
}

TEST_F(UdpReaderTest, FeedStatusWatchdogAndReset) {
    // While the link is down the check changes nothing.
    mainWindow.rtLinkUp = false;
    trafficStatus = FeedStatus::Receiving;
    weatherStatus = FeedStatus::Receiving;
    gf_checkFeedStatus();
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Receiving);

    mainWindow.rtLinkUp = true;
    gf_resetFeedState();
    gf_checkFeedStatus();  // nothing since the last check: stalled
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Stalled);
    EXPECT_EQ(weatherStatus.load(), FeedStatus::Stalled);
    EXPECT_FALSE(trafficReceivingShown.load());

    // Stands in for three received datagrams: the check compares the counter with its value at the
    // previous check.
    trafficReader.datagramCount += 3;
    gf_checkFeedStatus();
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Receiving);
    EXPECT_TRUE(trafficReceivingShown.load());
    EXPECT_EQ(weatherStatus.load(), FeedStatus::Stalled);

    trafficStatus = FeedStatus::Stopped;  // a further datagram changes nothing while Receiving is shown
    trafficReader.datagramCount += 1;
    gf_checkFeedStatus();
    EXPECT_EQ(trafficStatus.load(), FeedStatus::Stopped);

    // The reset.
    latestFeedTime = 5.0;
    trafficReader.liveCallsigns.insert("DLH1");
    trafficReader.stopRequested = true;
    weatherReader.stopRequested = true;
    weatherReader.datagramCount = 9;
    weatherReader.countAtCheck = 8;
    weatherReader.lastQnh = 999;
    gf_resetFeedState();
    EXPECT_EQ(latestFeedTime.load(), 0.0);
    EXPECT_TRUE(trafficReader.liveCallsigns.empty());
    EXPECT_FALSE(trafficReader.stopRequested.load());
    EXPECT_FALSE(weatherReader.stopRequested.load());
    EXPECT_EQ(weatherReader.datagramCount.load(), 0);
    EXPECT_EQ(weatherReader.countAtCheck.load(), 0);
    EXPECT_EQ(weatherReader.lastQnh.load(), 1013);
    // The 3 and 1 added above.
    EXPECT_EQ(trafficReader.datagramCount.load(), 4);  // left as it is
    // Both flags are true after a reset, the state from which the first check of this test went to
    // Stalled.
    EXPECT_TRUE(trafficReceivingShown.load());
    EXPECT_TRUE(weatherReceivingShown.load());
}
