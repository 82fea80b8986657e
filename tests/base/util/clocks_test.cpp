/*
 * Checks how UTC seconds become asctime-style text, a weekday from 1 for Monday to 7 for Sunday,
 * and a half-hour slot from 0 to 47. The slot and weekday readers are also fed odd texts directly,
 * to pin down what they return when parsing fails. The current time comes from the PC or from the
 * traffic feed, depending on the globals rtProfessional and latestFeedTime, which the clock test
 * sets before it asks.
 */
#include "base/util/clocks.h"

#include <ctime>

#include "base/log.h"
#include "support/test_folder.h"

using zeb::DaySlot;

TEST(ClocksTest, UtcTimeTextHasTheAsctimeLayout) {
    EXPECT_EQ(zeb::gf_utcTimeText(1797322571), "Tue Dec 15 08:16:11 2026");
    // A one-digit day is padded with a blank, which keeps every later column in its place.
    EXPECT_EQ(zeb::gf_utcTimeText(1772694249), "Thu Mar  5 07:04:09 2026");
    EXPECT_EQ(zeb::gf_utcTimeText(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(zeb::gf_utcClock().size(), 8u);
    EXPECT_EQ(zeb::gf_utcClock()[2], ':');
}

TEST(ClocksTest, WeekSlotsOfTimes) {
    struct Case {
        std::int64_t t;
        DaySlot slot;
    };
    // A slot is twice the hour, plus one from minute 30 on: 08:29:59 gives 16 and 08:30:00 gives
    // 17.
    const Case cases[] = {
        {1797841799, {1, 16}},  // Monday 08:29:59
        {1797841800, {1, 17}},  // Monday 08:30:00
        {1798415999, {7, 47}},  // Sunday 23:59:59
        {1798416000, {1, 0}},   // Monday 00:00:00
        {1797322571, {2, 16}},  // Tuesday 08:16:11
    };
    for (const auto& c : cases) {
        const DaySlot s = zeb::gf_daySlotAt(c.t);
        EXPECT_EQ(s, c.slot) << zeb::gf_utcTimeText(c.t) << " gave " << s.day << "/" << s.slot;
    }
}

TEST(ClocksTest, HalfHourSlotOfOddTexts) {
    // Only the 3 is read, which is below 30, so the slot stays at 2 * 8 = 16.
    EXPECT_EQ(zeb::lf_halfHourSlot("Mon Dec 21 08:3x:00 2026"), 16);  // minute digits up to the first non-digit
    EXPECT_EQ(zeb::lf_halfHourSlot("Mon Dec 21 xx:45:00 2026"), 1);   // no hour digits count as 0
    EXPECT_EQ(zeb::lf_halfHourSlot("Mon Dec 21 10:xx:00 2026"), 20);  // no minute digits are ignored
    // 24:30 gives 49, and 49 modulo 48 is 1.
    EXPECT_EQ(zeb::lf_halfHourSlot("Mon Dec 21 24:30:00 2026"), 1);   // modulo one day
    EXPECT_EQ(zeb::lf_halfHourSlot("short"), 0);
}

TEST(ClocksTest, UnknownWeekdayLogsAndGivesZero) {
    dvtn_test::TestFolder folder;
    zeb::gf_openLog();
    EXPECT_EQ(zeb::lf_decodeDay("Mon"), 1);
    EXPECT_EQ(zeb::lf_decodeDay("Sun"), 7);
    EXPECT_EQ(zeb::lf_decodeDay("mon"), 0);
    zeb::gf_closeLog();
    const auto lines = dvtn_test::readLines("Log.txt");
    // The header and one line: the two known days log nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "lf_decodeDay ?  mon");
}

TEST(ClocksTest, HalfHoursBetweenWrapsOnlyFromSundayToMonday) {
    struct Case {
        DaySlot a, b;
        int expected;
    };
    // Slots count through the week as (day - 1) * 48 + slot. Monday 00:00 and Sunday 23:30 are 335
    // apart, which wraps to 336 - 335 = 1. Sunday and Tuesday do not wrap: 240 stays, although the
    // way round would be 96.
    const Case cases[] = {
        {{1, 0}, {7, 47}, 1},  {{7, 47}, {1, 0}, 1},  {{3, 10}, {3, 4}, 6},  {{3, 4}, {3, 10}, 6},
        {{2, 0}, {1, 0}, 48},  {{3, 0}, {1, 0}, 96},  {{7, 0}, {2, 0}, 240}, {{2, 0}, {7, 0}, 240},
        {{5, 12}, {5, 12}, 0}, {{7, 0}, {1, 47}, 95},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeb::gf_halfHoursBetween(c.a, c.b), c.expected)
            << c.a.day << "/" << c.a.slot << " - " << c.b.day << "/" << c.b.slot;
}

TEST(ClocksTest, TheProfessionalEditionClockFollowsTheTrafficTime) {
    // Taken before the calls, so a PC clock reading can only be equal or later.
    const std::int64_t before = std::time(nullptr);
    zeb::latestFeedTime = 1578478500.75;      // Wednesday 2020-01-08 10:15:00
    EXPECT_GE(zeb::gf_programNow(), before);  // not professional: the PC clock
    const DaySlot pcSlot = zeb::gf_daySlotNow();
    EXPECT_NE(pcSlot, (DaySlot{3, 20}));

    zeb::rtProfessional = true;
    // The fraction .75 is dropped, not rounded up.
    EXPECT_EQ(zeb::gf_programNow(), 1578478500);
    EXPECT_EQ(zeb::gf_daySlotNow(), (DaySlot{3, 20}));
    EXPECT_EQ(zeb::gf_trafficClock(), "10:15:00");

    zeb::latestFeedTime = 0.4;  // no whole traffic time yet: the PC clock
    // The professional flag is still set here; 0.4 shortens to 0, which counts as no traffic time.
    EXPECT_GE(zeb::gf_programNow(), before);
}

TEST(ClocksTest, NamesAndHourTexts) {
    EXPECT_EQ(zeb::gf_dayName(1), "Monday");
    EXPECT_EQ(zeb::gf_dayName(7), "Sunday");
    EXPECT_EQ(zeb::gf_dayName(0), "wrong day");
    EXPECT_EQ(zeb::gf_dayName(8), "wrong day");
    // Whole hours lose their decimal part, while half hours keep it.
    EXPECT_EQ(zeb::gf_hoursText(2.0f), "2");
    EXPECT_EQ(zeb::gf_hoursText(2.5f), "2.5");
    EXPECT_EQ(zeb::gf_hoursText(0.5f), "0.5");
    EXPECT_EQ(zeb::gf_hoursText(24.0f), "24");
}
