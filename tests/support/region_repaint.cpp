/*
 * Compares the images pixel by pixel, counting mismatches inside and outside the area separately,
 * and describes the first one in row order so that a failure shows where to look.
 */
#include "support/region_repaint.h"

#include <string>

#include <fmt/format.h>

namespace dvtn_test {

::testing::AssertionResult repaintedArea(const zeb::ui::Image& repainted, const zeb::ui::Image& full,
                                         const zeb::ui::Image& before, const zeb::ui::Rect& area) {
    // The loops below take their bounds from the full image alone, so equal sizes must be settled
    // before any pixel is read.
    if (repainted.width() != full.width() || repainted.height() != full.height() || before.width() != full.width() ||
        before.height() != full.height())
        return ::testing::AssertionFailure() << "the images differ in size";
    int inside = 0, outside = 0;
    std::string first;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            const bool in = area.contains(zeb::ui::Point{x, y});
            const zeb::ui::Colour want = in ? full.pixel(x, y) : before.pixel(x, y);
            const zeb::ui::Colour got = repainted.pixel(x, y);
            if (got == want)
                continue;
            // Must run before the count goes up, since a sum of zero is what marks the first
            // mismatch.
            if (inside + outside == 0)
                first = fmt::format("({}, {}) is ({}, {}, {}), not ({}, {}, {})", x, y, got.r, got.g, got.b, want.r,
                                    want.g, want.b);
            // The conditional picks the counter itself, not a copy of it.
            ++(in ? inside : outside);
        }
    if (inside + outside == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << inside << " pixels inside and " << outside
                                         << " outside the area differ, first " << first;
}

}  // namespace dvtn_test
