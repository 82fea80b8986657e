/*
 * Hands JSON datagrams straight to a WeatherReader and checks the QNH it publishes in qnhHpa and
 * mainWindow.qnhShown, the feed status and the log. The fixture's feed clears both published
 * values first, so that 0 means nothing was published. The reader remembers its last QNH and when
 * it last logged an unusable datagram, so the order of datagrams within a test matters. Its clock
 * is replaced, which lets the tests pass a minute without waiting.
 */
#include "feed/weather_reader.h"

#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed_test_support.h"

using namespace zeb;

namespace {

class WeatherReaderTest : public feed_test::LoggedTest {
  protected:
    void SetUp() override {
        LoggedTest::SetUp();
        // Unless a test says otherwise, a minute passes between two unusable datagrams.
        reader.clock = [this] { return now += std::chrono::seconds(61); };
    }
    // Declared before reader and therefore destroyed after it, as the clock given to the reader
    // uses it.
    std::chrono::steady_clock::time_point now{};
    WeatherReader reader;
    std::string text;
    // Hands one datagram to the reader; returns the QNH published, 0 when none was.
    int feed(const std::string& datagram) {
        text = datagram;
        reader.message = text;
        mainWindow.qnhShown = 0;
        qnhHpa = 0;
        reader.onMessage();
        EXPECT_EQ(qnhHpa.load(), mainWindow.qnhShown.load());
        return qnhHpa.load();
    }
};

}  // namespace

TEST_F(WeatherReaderTest, ValuesAndWhatTheyPublish) {
    struct Case {
        std::string datagram;
        int published;
        std::string logged;  // a line the datagram logs, or empty
    };
    // The rows run in order on one reader. Values above 1080 are taken as hundredths of an inch:
    // 2992 gives 1013, but 1081 gives 366, which is out of range. Text goes through stoi, so "
    // -1e3" ends at the e and gives -1. Text that stoi refuses publishes 1013.
    const Case cases[] = {
        {R"({"QNH":1012})", 1012, ""},
        {R"({"QNH":1012})", 0, ""},  // an unchanged value is not published again
        {R"({"QNH":1013})", 1013, ""},
        {R"({"QNH":1013})", 1013, ""},  // 1013 is published every time
        {R"({"QNH":2992})", 1013, ""},
        {R"({"QNH":2950})", 999, ""},
        {R"({"QNH":1013.6})", 1014, ""},
        {R"({"QNH":29.92})", 0, R"(? Strange QNH 30 found in {"QNH":29.92})"},
        {R"({"QNH":"1009"})", 1009, ""},
        {R"({"QNH":" -1e3"})", 0, R"(? Strange QNH -1 found in {"QNH":" -1e3"})"},
        {R"({"QNH":"high"})", 1013, "===> QNH string invalid arg: stoi"},
        {R"({"QNH":"99999999999"})", 1013, "===> QNH string out of range: stoi"},
        {R"({"QNH":null})", 0, R"(no QNH {"QNH":null})"},
        {R"({"METAR":"x"})", 0, R"(no QNH {"METAR":"x"})"},
        {R"({"QNH":[]})", 0, R"(no QNH {"QNH":[]})"},
        {R"({"QNH":true})", 1013, R"(no QNH {"QNH":true})"},
        {R"({"QNH":920})", 0, R"(? Strange QNH 920 found in {"QNH":920})"},
        {R"({"QNH":1081})", 0, R"(? Strange QNH 366 found in {"QNH":1081})"},
        {R"({"QNH":930})", 930, ""},
        {R"({"QNH":1080})", 1080, ""},
        {R"({"QNH":1e300})", 0, R"(? Strange QNH 1e+300 found in {"QNH":1e300})"},
        {R"({"QNH":-1e300})", 0, "? Strange QNH -1e+300 found in"},
        {R"({"QNH":4294968309})", 1013, ""},  // the low 32 bits of an integer: 1013
        {"QNH 1013", 0, "Exception [json.exception.parse_error.101]"},
        {R"({"QNH":1013} x)", 0, "Exception [json.exception.parse_error.101]"},
        {R"([1013])", 0, "Exception [json.exception.type_error.303]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feed(c.datagram), c.published) << c.datagram;
        if (!c.logged.empty()) {
            EXPECT_TRUE(logHas(c.logged)) << c.datagram;
        }
    }
    EXPECT_TRUE(logHas(R"(, in QNH 1013)"));
}

TEST_F(WeatherReaderTest, APublishedValueEndsAStall) {
    weatherStatus = FeedStatus::Stalled;
    feed(R"({"QNH":1020})");
    EXPECT_EQ(weatherStatus.load(), FeedStatus::Receiving);
    // A value arriving while the feed is stopped is still stored but does not start the feed
    // again. It has to differ from 1020, as an unchanged value is not published.
    weatherStatus = FeedStatus::Stopped;
    feed(R"({"QNH":1021})");
    EXPECT_EQ(weatherStatus.load(), FeedStatus::Stopped);
    EXPECT_EQ(reader.lastQnh.load(), 1021);
}

TEST_F(WeatherReaderTest, UnusableDatagramsAreLoggedShortAndAtMostOnceAMinute) {
    // The time now stands still unless the test moves it.
    reader.clock = [this] { return now; };
    const std::string big = R"({"METAR":")" + std::string(20000, 'x') + R"("})";
    feed(big);
    const auto lines = dvtn_test::readLines("Log.txt");
    // The line quotes the first 200 characters and then the full size, here 20012 bytes.
    const std::string expected = "no QNH " + big.substr(0, 200) + "... (" + std::to_string(big.size()) + " bytes)";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), expected);

    // Within the minute nothing more; the next line tells how many were not logged.
    for (int i = 0; i < 5; ++i) {
        // Five steps of 10 s reach 50 s, still within the minute.
        now += std::chrono::seconds(10);
        feed("QNH " + std::to_string(i));
    }
    EXPECT_FALSE(logHas("QNH 0"));
    now += std::chrono::seconds(11);  // 61 s after the first line
    feed(R"({"QNH":null})");
    EXPECT_EQ(dvtn_test::readLines("Log.txt").back(), R"(no QNH {"QNH":null} (5 more unusable datagrams not logged))");
    // One more line in total, so none of the five datagrams in between was logged in any form.
    EXPECT_EQ(dvtn_test::readLines("Log.txt").size(), lines.size() + 1);
}
