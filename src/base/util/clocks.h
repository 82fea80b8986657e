#pragma once
// The program's notion of "now" for the weekly stand use, its week slots and its clock texts.
// "Now" is the PC's clock, or the traffic time while RealTraffic's professional edition is
// connected and traffic has arrived, so that traffic and week slot belong to the same moment.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace zeb {

// One half hour of the week: day 1 (Monday) .. 7 (Sunday), 0 when unknown; slot 0..47 of the
// day (0 is 00:00-00:29). Fits one 64-bit word, so it can be held in a lock-free atomic; aligned
// as one, so clang inlines its atomic loads and stores instead of calling libatomic.
struct alignas(8) DaySlot {
    std::int32_t day = 0;
    std::int32_t slot = 0;
    friend bool operator==(const DaySlot&, const DaySlot&) = default;
};
static_assert(sizeof(DaySlot) == 8 && std::atomic<DaySlot>::is_always_lock_free);

// Epoch seconds of the latest traffic datagram whose time stamp converted; 0 until traffic
// arrives. Written by the traffic reader thread, read anywhere without a lock.
extern std::atomic<double> latestFeedTime;

// The connected RealTraffic is the professional edition: the program's clock then follows the
// traffic time, and the simulator time is sent to RealTraffic. Written by the feed.
extern std::atomic<bool> rtProfessional;

inline constexpr int slotsPerDay = 48;
inline constexpr int slotsPerWeek = 7 * slotsPerDay;

// The UTC time of t (epoch seconds) in the layout of asctime without its line end:
// "Tue Dec 15 08:16:11 2026" (the day of the month right-aligned in two characters).
std::string gf_utcTimeText(std::int64_t t);
// hh:mm:ss of the current UTC time.
std::string gf_utcClock();
// The program's "now" in epoch seconds (see above).
std::int64_t gf_programNow();
// hh:mm:ss of the program's "now".
std::string gf_trafficClock();
// The week slot of the program's "now".
DaySlot gf_daySlotNow();
// The week slot of a time in epoch seconds.
DaySlot gf_daySlotAt(std::int64_t t);

// 1..7 for "Mon".."Sun"; anything else logs "lf_decodeDay ?  <text>" and gives 0.
int lf_decodeDay(std::string_view text);
// The half-hour slot 0..47 of a gf_utcTimeText text.
int lf_halfHourSlot(std::string_view timeText);

// "Monday".."Sunday" for 1..7, else "wrong day".
std::string gf_dayName(int day);
// The distance in half hours from the earlier to the later of two week slots; Monday follows
// Sunday (the one wrap of the week taken into account). Never negative.
int gf_halfHoursBetween(DaySlot a, DaySlot b);
// One decimal when x has a fractional part ("2.5"), none otherwise ("2").
std::string gf_hoursText(float x);

}  // namespace zeb
