// The automatic lateral range: the range for each flight situation and what choosing it changes.
#include "base/auto_range.h"

#include <memory>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/parameters_xml.h"
#include "base/window_status.h"
#include "platform/ui/window.h"
#include "support/settings_fixture.h"

namespace {

using namespace zeb;

TEST(AutoRangeTest, TheRangeFollowsTheFlight) {
    struct Case {
        bool onGround;
        double altitudeFt;
        double distNm;  // negative: no park airport
        int range;
    };
    const Case cases[] = {
        {true, 30000, 500, 10},    // on the ground, whatever the distance
        {false, 49000.5, 5, 100},  // above AUTO_RANGE_ABOVE_HEIGHT
        {false, 49000, 5, 40},     // at it: the lower band
        {false, 18000.1, 5, 40},   // above AIRPORT_HEIGHT
        {false, 18000, 6.9, 10},   // at it, close to the park airport
        {false, 3000, 7.0, 10},    //
        {false, 3000, 12.4, 15},   // round(12.4) + 3
        {false, 3000, 12.5, 16},   // halves away from zero
        {false, 3000, 36.9, 40},   //
        {false, 3000, 37, 40},     //
        {false, 3000, -1, 40},     // no park airport
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.altitudeFt);
        SCOPED_TRACE(c.distNm);
        EXPECT_EQ(gf_autoRangeFor(c.onGround, c.altitudeFt, 49000, 18000, c.distNm), c.range);
    }
}

class AutoRangeSetTest : public dvtn_test::SettingsTest {};

TEST_F(AutoRangeSetTest, ChoosingTheRangeSetsBothCopiesTheFieldAndTheNearAirportMark) {
    ui::WindowOptions options;
    options.display = ui::DisplayMode::Headless;
    auto window = ui::Window::create(options);
    ASSERT_TRUE(window);
    LATERAL_RANGE.createEdit(*window, 10, 30, {});
    static AutoRangeSituation situation;
    autoRangeSituation = [] { return situation; };
    AUTO_RANGE.value = true;

    situation = {true, 300, {50, 8}, GeoPos{50.1, 8.1}};
    gf_autoRange();
    EXPECT_EQ(LATERAL_RANGE.value.load(), 10);
    EXPECT_EQ(lateralRangeNm.load(), 10.0);
    EXPECT_EQ(lateralRangeMetres.load(), 18520);
    EXPECT_TRUE(autoRange10.load());
    EXPECT_EQ(window->text(LATERAL_RANGE.controlId), u"10");

    // A second call with the same situation leaves the field alone.
    window->setText(LATERAL_RANGE.controlId, u"typed");
    gf_autoRange();
    EXPECT_EQ(window->text(LATERAL_RANGE.controlId), u"typed");

    situation = {false, 49001, {50, 8}, std::nullopt};
    gf_autoRange();
    EXPECT_EQ(lateralRangeMetres.load(), 185200);
    EXPECT_FALSE(autoRange10.load());
    EXPECT_EQ(window->text(LATERAL_RANGE.controlId), u"100");
    // Never saved.
    EXPECT_FALSE(std::filesystem::exists(paramsFile()));

    // With AUTO_RANGE off (a learned file's range) the mark stays clear.
    AUTO_RANGE.value = false;
    situation = {true, 300, {50, 8}, std::nullopt};
    gf_autoRange();
    EXPECT_FALSE(autoRange10.load());
}

}  // namespace
