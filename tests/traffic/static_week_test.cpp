// The week arithmetic of the static parking: moving back by half-hours, the next half-hour, the
// order of park times, the age of a park time and the keep window, each across midnight and
// from Sunday to Monday; and the week slots the planning refuses.
#include <gtest/gtest.h>

#include "traffic/static_parking.h"

namespace {

using namespace zeb;

Stand standWith(std::vector<ParkPosOption> options) {
    return Stand("A1", std::move(options), {50, 8, 0}, 20, false, false, false);
}

ParkPosOption opt(std::uint32_t day, std::initializer_list<int> slots, std::string airline = "DLH",
                  std::string type = "A320", std::int32_t serial = 1) {
    ParkPosOption o;
    o.airline = std::move(airline);
    o.type = std::move(type);
    o.day = day;
    o.serial = serial;
    o.real = 1;
    for (int s : slots)
        o.halfHours.set(static_cast<std::size_t>(s));
    return o;
}

TEST(StaticWeekTest, MovingBackCrossesMidnightAndTheWeek) {
    struct Case {
        DaySlot t;
        std::uint32_t back;
        DaySlot expected;
    };
    for (const Case c :
         {Case{{3, 20}, 0, {3, 20}}, Case{{3, 20}, 20, {3, 0}}, Case{{3, 20}, 21, {2, 47}}, Case{{1, 2}, 5, {7, 45}},
          Case{{1, 1}, 3, {7, 46}}, Case{{1, 0}, 47, {7, 1}}, Case{{7, 47}, 47, {7, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.t.day << "/" << c.t.slot << " back " << c.back);
        EXPECT_EQ(lf_slotsBack(c.t, c.back), c.expected);
    }
}

TEST(StaticWeekTest, AgeRunsForwardThroughTheWeek) {
    EXPECT_EQ(lf_parkAge({3, 20}, {3, 20}), 0);
    EXPECT_EQ(lf_parkAge({2, 47}, {3, 1}), 2);     // midnight
    EXPECT_EQ(lf_parkAge({7, 40}, {1, 10}), 18);   // Sunday to Monday
    EXPECT_EQ(lf_parkAge({1, 2}, {1, 10}), 8);     // so Sunday 40 is the older
    EXPECT_EQ(lf_parkAge({1, 11}, {1, 10}), 335);  // just after now: a week less one half-hour
}

TEST(StaticWeekTest, BeforeOrdersSundayBeforeMonday) {
    struct Case {
        DaySlot a, b;
        bool before;
    };
    for (const Case c : {Case{{3, 20}, {3, 30}, true}, Case{{3, 30}, {3, 20}, false}, Case{{3, 20}, {3, 20}, false},
                         Case{{2, 47}, {3, 0}, true}, Case{{7, 47}, {1, 0}, true}, Case{{1, 0}, {7, 47}, false},
                         Case{{6, 10}, {7, 0}, true}}) {
        SCOPED_TRACE(testing::Message() << c.a.day << "/" << c.a.slot << " vs " << c.b.day << "/" << c.b.slot);
        EXPECT_EQ(lf_slotBefore(c.a, c.b), c.before);
    }
}

TEST(StaticWeekTest, NextHalfHourReadsTheOptionOrTheNextWeekday) {
    const Stand s = standWith({opt(3, {20, 21}), opt(1, {0}), opt(4, {0}, "BAW"), opt(1, {0}, "DLH", "A320", 0)});
    EXPECT_TRUE(lf_holdsNextHalfHour(s, s.options[0], {3, 20}));
    EXPECT_FALSE(lf_holdsNextHalfHour(s, s.options[0], {3, 21}));
    // At half-hour 47: an option of the next weekday with the same airline and type at half-hour 0.
    EXPECT_TRUE(lf_holdsNextHalfHour(s, s.options[0], {7, 47}));   // Monday's option
    EXPECT_FALSE(lf_holdsNextHalfHour(s, s.options[0], {3, 47}));  // Thursday's is BAW's
    Stand consumed = standWith({opt(7, {47}), opt(1, {0}, "DLH", "A320", 0)});
    EXPECT_FALSE(lf_holdsNextHalfHour(consumed, consumed.options[0], {7, 47}));
}

TEST(StaticWeekTest, KeepWindowContinuesOnThePreviousWeekday) {
    struct Case {
        std::vector<ParkPosOption> options;
        DaySlot t;
        int window;
        bool kept;
    };
    const std::vector<Case> cases = {
        {{opt(1, {0})}, {1, 2}, 6, true},         {{opt(1, {3})}, {1, 2}, 6, false},
        {{opt(7, {44})}, {1, 2}, 6, true},        {{opt(7, {43})}, {1, 2}, 6, false},
        {{opt(2, {47})}, {3, 0}, 1, true},        {{opt(2, {47})}, {3, 0}, 0, false},
        {{opt(1, {1}, "BAW")}, {1, 2}, 6, false}, {{opt(1, {1}, "DLH", "A320", 0)}, {1, 2}, 6, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Stand s = standWith(cases[i].options);
        EXPECT_EQ(lf_holdsWithin(s, "DLH", "A320", cases[i].t, cases[i].window), cases[i].kept);
    }
}

TEST(StaticWeekTest, OnlyDaysOneToSevenAndHalfHoursUpTo47Plan) {
    EXPECT_TRUE(lf_isPlanningSlot({1, 0}, "x"));
    EXPECT_TRUE(lf_isPlanningSlot({7, 47}, "x"));
    for (const DaySlot bad : {DaySlot{0, 0}, DaySlot{8, 1}, DaySlot{3, 48}, DaySlot{3, -1}})
        EXPECT_FALSE(lf_isPlanningSlot(bad, "x"));
}

}  // namespace
