/*
 * Copies what a loaded airport file holds into shared window state and into the live settings with
 * their controls. Each setting is looked up in the XML by its own name, stored, shown in its
 * control and logged. Absent switches and ranges keep their present value, while two numbers fall
 * back to a default. The band values go into the shared window object first, and only then is a
 * repaint requested.
 */
#include "airportdata/apf_window.h"

#include <algorithm>

#include <fmt/format.h>

#include "airportdata/apf_parameters.h"
#include "base/auto_range.h"
#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/parameters_xml.h"
#include "base/util/clocks.h"
#include "base/window_status.h"

namespace zeb {

namespace {

constexpr int defaultParkingPercentage = 30;

void lf_logSetting(std::string_view name, const auto& value) {
    gf_logIndented(fmt::format("{:24}: {}", name, value));
}

// A check-box setting taken from the file when it is there.
void lf_takeSwitch(const pugi::xml_document& doc, GuiBoolParameter& setting) {
    if (const auto v = lf_readBoolParameter(doc, setting.name)) {
        setting.value = *v;
        setting.showValue();
        lf_logSetting(setting.name, *v);
    }
}

// Without the entry nothing changes, not even whether the range field can be edited.
void lf_takeAutoRange(const pugi::xml_document& doc) {
    const auto on = lf_readBoolParameter(doc, AUTO_RANGE.name);
    if (!on)
        return;
    AUTO_RANGE.value = *on;
    AUTO_RANGE.showValue();
    lf_logSetting(AUTO_RANGE.name, *on);
    LATERAL_RANGE.enable(!*on);
    if (*on) {
        // Kept before the automatic range replaces it, so that switching off has a manual range to
        // return to.
        manualLateralRange = LATERAL_RANGE.value;
        gf_autoRange();
    } else {
        gf_setLateralRange(manualLateralRange);
        gf_clearMessage();
    }
    gf_refreshIntEdit(LATERAL_RANGE);
    // Read after the range has been set above; with the automatic off it is false whatever the
    // range.
    autoRange10 = *on && lateralRangeNm.load() == 10.0;
}

}  // namespace

void gf_showParkBand(const ParkBandValues& v) {
    mainWindow.standCount.store(v.standCount, std::memory_order_relaxed);
    mainWindow.handmadeParkFile.store(v.handmade, std::memory_order_relaxed);
    mainWindow.parkTrafficWeek.store(static_cast<int>(v.trafficWeek), std::memory_order_relaxed);
    {
        // The strings need the lock, the numbers above are stored singly; the lock is released
        // before the repaint request.
        std::lock_guard lock(mainWindow.messageMutex);
        mainWindow.parkAirportName = v.airportName;
        mainWindow.parkPublisher = v.publisher;
        mainWindow.qualityText = v.qualityText;
    }
    gf_invalidateRegion(WindowRegion::ParkBand);
}

void lf_applyLearnedSettings(const pugi::xml_document& doc) {
    lf_takeSwitch(doc, LEARN_SOFT);
    if (const auto v = lf_readIntParameter(doc, MAX_LIVE.name)) {
        MAX_LIVE.setClamped(*v);
        lf_logSetting(MAX_LIVE.name, *v);
    } else {
        // The writer leaves out a negative value, so a missing entry has to read back as -1 rather
        // than keep the previous airport's limit.
        MAX_LIVE.value = -1;
    }
    gf_refreshIntEdit(MAX_LIVE);
    if (const auto v = lf_readIntParameter(doc, LATERAL_RANGE.name)) {
        gf_setLateralRange(*v);
        gf_refreshIntEdit(LATERAL_RANGE);
        LATERAL_RANGE.enable(true);
        lf_logSetting(LATERAL_RANGE.name, *v);
    }
    // Must follow the lateral range: that block enables the field, which an active automatic range
    // disables again.
    lf_takeAutoRange(doc);
    lf_takeSwitch(doc, PARK_FAKE);
    lf_takeSwitch(doc, WEEK);
    lf_takeSwitch(doc, PARK_SOFT);
    if (const auto v = lf_readIntParameter(doc, parking_percentage.name)) {
        parking_percentage.setClamped(*v);
        lf_logSetting(parking_percentage.name, parking_percentage.value.load());
    } else {
        parking_percentage.value = defaultParkingPercentage;
    }
    gf_refreshIntEdit(parking_percentage);
    lf_takeSwitch(doc, INITIAL_LOAD_ONLY);
    if (const auto v = lf_readIntParameter(doc, MAX_FIT.name)) {
        MAX_FIT.setClamped(std::clamp(*v, 0, 47));
        // Counts from zero: 0 gives 0.5 hours, 5 gives 3.0 and 47 gives 24.0.
        const float hours = static_cast<float>(MAX_FIT.value.load()) * 0.5f + 0.5f;
        MAX_FIT_FL.value = hours;
        gf_refreshFloatEdit(MAX_FIT_FL);
        gf_logIndented(fmt::format("{:24}: {} (max number of half hours, is {} hrs decimal)", MAX_FIT.name,
                                   MAX_FIT.value.load(), gf_hoursText(hours)));
    }
}

void lf_resetParkingPercentage() {
    parking_percentage.value = defaultParkingPercentage;
    parking_percentage.enable(false);
    gf_refreshIntEdit(parking_percentage);
    gf_logIndented(fmt::format("{:24}: {}%", parking_percentage.name, defaultParkingPercentage));
}

}  // namespace zeb
