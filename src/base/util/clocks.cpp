/*
 * Turns epoch seconds into a UTC text of fixed layout and reads the clock, weekday and half-hour
 * slot back out of it by character position, so a change to the layout in gf_utcTimeText breaks
 * the functions that cut it up. The moment itself comes from gf_programNow, which chooses between
 * the feed's time and the PC's; gf_utcClock goes straight to the PC's. Two atomics carry the
 * feed's state between threads.
 */
#include "base/util/clocks.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/log.h"

namespace zeb {

std::atomic<double> latestFeedTime{0.0};
std::atomic<bool> rtProfessional{false};

namespace {
constexpr std::array<std::string_view, 7> dayAbbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> monthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 8> dayNames = {"wrong day", "Monday", "Tuesday",  "Wednesday",
                                                      "Thursday",  "Friday", "Saturday", "Sunday"};

// The clock part hh:mm:ss: the 8 characters that end 5 characters before the end.
std::string lf_clockOf(const std::string& timeText) {
    // In "Tue Dec 15 08:16:11 2026" (24 characters) the cut starts at 11 and gives "08:16:11";
    // counting from the end relies on a four-digit year.
    if (timeText.size() < 13)
        return {};
    return timeText.substr(timeText.size() - 13, 8);
}

// The decimal digits at the start of a two-character field, or -1 when it holds none.
int lf_twoDigitField(std::string_view text, std::size_t pos) {
    int value = -1;
    for (std::size_t i = pos; i < pos + 2 && i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            break;
        value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
    return value;
}
}  // namespace

std::string gf_utcTimeText(std::int64_t t) {
    const auto tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!gmtime_r(&tt, &tm))
        return "??? ??? ?? ??:??:?? ????";
    return fmt::format("{} {} {:2} {:02}:{:02}:{:02} {}", dayAbbreviations[static_cast<std::size_t>(tm.tm_wday)],
                       monthAbbreviations[static_cast<std::size_t>(tm.tm_mon)], tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec, static_cast<long long>(tm.tm_year) + 1900);
}

std::string gf_utcClock() {
    return lf_clockOf(gf_utcTimeText(std::time(nullptr)));
}

std::int64_t gf_programNow() {
    if (rtProfessional.load()) {
        // Read once: the reader thread may store a new value at any moment.
        const double feedTime = latestFeedTime.load();
        // Converting a NaN or an infinity to an integer would be undefined.
        if (std::isfinite(feedTime)) {
            const auto whole = static_cast<std::int64_t>(std::trunc(feedTime));
            if (whole != 0)
                return whole;
        }
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string gf_trafficClock() {
    return lf_clockOf(gf_utcTimeText(gf_programNow()));
}

DaySlot gf_daySlotAt(std::int64_t t) {
    const std::string text = gf_utcTimeText(t);
    return {lf_decodeDay(std::string_view(text).substr(0, 3)), lf_halfHourSlot(text)};
}

DaySlot gf_daySlotNow() {
    return gf_daySlotAt(gf_programNow());
}

int lf_decodeDay(std::string_view text) {
    // The table starts with Sunday, as tm_wday does; day % 7 takes day 7 to index 0.
    for (int day = 1; day <= 7; ++day)
        if (text == dayAbbreviations[static_cast<std::size_t>(day % 7)])
            return day;
    gf_log(fmt::format("lf_decodeDay ?  {}", text));
    return 0;
}

int lf_halfHourSlot(std::string_view timeText) {
    const int hh = lf_twoDigitField(timeText, 11);
    const int mm = lf_twoDigitField(timeText, 14);
    int slot = (hh < 0 ? 0 : hh) * 2;
    if (mm >= 30)
        ++slot;
    // 23:45 gives 47. The remainder keeps the slot in range even for an hour field above 23.
    return slot % slotsPerDay;
}

std::string gf_dayName(int day) {
    if (day < 1 || day > 7)
        return std::string(dayNames[0]);
    return std::string(dayNames[static_cast<std::size_t>(day)]);
}

int gf_halfHoursBetween(DaySlot a, DaySlot b) {
    bool aLater;
    if (a.day == 1 && b.day == 7)
        aLater = true;
    else if (a.day == 7 && b.day == 1)
        aLater = false;
    else if (a.day != b.day)
        aLater = a.day > b.day;
    else
        aLater = a.slot >= b.slot;
    const DaySlot& later = aLater ? a : b;
    const DaySlot& earlier = aLater ? b : a;
    int result = (later.day - earlier.day) * slotsPerDay + later.slot - earlier.slot;
    // Sunday slot 46 to Monday slot 2: (1 - 7) * 48 + 2 - 46 = -332, plus 336 gives 4 half hours.
    if (later.day == 1 && earlier.day == 7)
        result += slotsPerWeek;
    return result;
}

std::string gf_hoursText(float x) {
    // Tested before rounding, so 2.96 becomes "3.0", not "3".
    if (x != std::trunc(x))
        return fmt::format("{:.1F}", x);
    return fmt::format("{:.0f}", x);
}

}  // namespace zeb
