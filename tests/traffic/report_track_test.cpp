// The track's copy of its front report against the front itself, over random changes of every
// kind the motion and the intake make: reports appended and taken off at both ends, erased and
// inserted, the queue cut to length, fields of the front changed through each accessor, and
// the track copied and moved with its aircraft.
#include "traffic/report_track.h"

#include <random>
#include <utility>

#include <gtest/gtest.h>

namespace {

using namespace zeb;

PosReport lf_report(std::mt19937& rng) {
    PosReport r;
    r.dueTick = static_cast<std::int32_t>(rng() % 1000) - 500;
    r.stopped = rng() % 3 == 0;
    r.airborne = rng() % 2 == 0;
    r.groundSpeed = rng() % 3 == 0 ? 0 : 20;
    return r;
}

void lf_expectMatchesFront(ReportTrack& track, int step) {
    const FrontMark m = track.frontMark();
    ASSERT_EQ(m.present, !track.empty()) << "step " << step;
    if (!m.present)
        return;
    const PosReport& f = std::as_const(track).front();
    EXPECT_EQ(m.dueTick, f.dueTick) << "step " << step;
    EXPECT_EQ(m.stopped, f.stopped) << "step " << step;
    EXPECT_EQ(m.shortLead, f.airborne || f.groundSpeed == 0) << "step " << step;
    ASSERT_FALSE(track.markStale());
}

// One change to the front's fields through one of the non-const ways in.
void lf_changeFront(ReportTrack& track, std::mt19937& rng) {
    const PosReport r = lf_report(rng);
    switch (rng() % 4) {
        case 0:
            track.front().dueTick = r.dueTick;
            break;
        case 1:
            track.at(0).stopped = r.stopped;
            break;
        case 2:
            track[0].airborne = r.airborne;
            break;
        default:
            track.begin()->groundSpeed = r.groundSpeed;
            break;
    }
    if (track.size() == 1)
        track.back().dueTick += 1;
}

TEST(ReportTrackTest, TheFrontsCopyFollowsEveryChangeOfTheTrack) {
    std::mt19937 rng(7);
    ReportTrack track{lf_report(rng)};
    for (int step = 0; step < 20000; ++step) {
        const int what = static_cast<int>(rng() % 12);
        if (what <= 2 || track.empty()) {
            track.push_back(lf_report(rng));
        } else if (what == 3) {
            track.push_front(lf_report(rng));
        } else if (what == 4) {
            track.pop_front();
        } else if (what == 5) {
            track.pop_back();
        } else if (what == 6) {
            track.erase(track.begin() + static_cast<std::ptrdiff_t>(rng() % track.size()));
        } else if (what == 7) {
            const auto from = static_cast<std::ptrdiff_t>(rng() % track.size());
            track.erase(track.begin() + from, track.end());
        } else if (what == 8) {
            track.insert(track.begin() + static_cast<std::ptrdiff_t>(rng() % (track.size() + 1)), lf_report(rng));
        } else if (what == 9) {
            track.resize(rng() % 3);
        } else if (what == 10) {
            lf_changeFront(track, rng);
        } else {
            ReportTrack copy = track;  // the aircraft's record copied, moved back
            track = std::move(copy);
        }
        if (rng() % 2 == 0)  // the tick does not look after every change
            lf_expectMatchesFront(track, step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace
