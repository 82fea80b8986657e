/*
 * Turns each weather datagram into a whole pressure in hPa and publishes it to the shared atomics
 * and the main window. The receive loop in gf_runUdpReader calls onMessage on the reader thread,
 * which parses, converts and range-checks the value before storing it. Datagrams it can't use
 * mostly end in logUnusable, whose time and count need no lock because only that thread touches
 * them.
 */
#include "feed/weather_reader.h"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/log.h"
#include "base/util/string_helpers.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/json_values.h"

namespace zeb {

std::atomic<int> qnhHpa{1013};
WeatherReader weatherReader;

void WeatherReader::onMessage() {
    try {
        const nlohmann::json doc = nlohmann::json::parse(message);
        // Throws when the JSON is not an object, so such a datagram ends in the outer catch.
        const auto& object = doc.get_ref<const nlohmann::json::object_t&>();
        const nlohmann::json& value = gf_jsonMember(object, "QNH");
        if (gf_isEmptyJsonValue(value)) {
            logUnusable(fmt::format("no QNH {}", gf_logExcerpt(message)));
            return;
        }
        int v = 1013;
        if (value.is_number_unsigned()) {
            v = static_cast<int>(static_cast<std::uint32_t>(value.get<std::uint64_t>()));
        } else if (value.is_number_integer()) {
            v = static_cast<int>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
        } else if (value.is_number_float()) {
            const float f = static_cast<float>(value.get<double>());
            // A value that is not finite or far beyond any pressure is implausible as it is;
            // it must not reach the rounding to an int.
            if (!std::isfinite(f) || std::abs(f) > 1.0e6f) {
                logUnusable(fmt::format("? Strange QNH {} found in {}", value.dump(), gf_logExcerpt(message)));
                return;
            }
            v = static_cast<int>(std::lround(f));
        } else if (value.is_string()) {
            try {
                // stoi stops at the first character that is not a digit: "1013.25" gives 1013.
                v = std::stoi(value.get<std::string>());
            } catch (const std::invalid_argument& e) {
                gf_logHighlighted(fmt::format("QNH string invalid arg: {}", e.what()));
                v = 1013;
            } catch (const std::out_of_range& e) {
                gf_logHighlighted(fmt::format("QNH string out of range: {}", e.what()));
                v = 1013;
            }
        } else {
            logUnusable(fmt::format("no QNH {}", gf_logExcerpt(message)));
            v = 1013;
        }
        // For example, 2992 becomes 1013.
        if (v > 1080) {
            v = static_cast<int>(std::lround(v * 0.33865307));  // hundredths of inHg to hPa
        }
        if (v < 930 || v > 1080) {
            logUnusable(fmt::format("? Strange QNH {} found in {}", v, gf_logExcerpt(message)));
            return;
        }
        // lastQnh starts at 1013, so a change test alone would skip a first report of 1013.
        if (v != lastQnh.load() || v == 1013) {
            lastQnh.store(v);
            qnhHpa.store(v);
            mainWindow.qnhShown.store(v);
            FeedStatus stalled = FeedStatus::Stalled;
            // Replaces only Stalled; any other status stays as it is.
            weatherStatus.compare_exchange_strong(stalled, FeedStatus::Receiving);
            gf_invalidateRegion(WindowRegion::StatusBand);
        }
    } catch (const std::exception& e) {
        // An exception that left here would end the receive loop and with it the reader thread.
        logUnusable(fmt::format("Exception {}, in {}", gf_logExcerpt(e.what()), gf_logExcerpt(message)));
    }
}

void WeatherReader::logUnusable(const std::string& line) {
    const auto now = clock();
    // Suppressed lines don't move the time, so a steady stream of bad datagrams still logs once a
    // minute.
    if (lastUnusableLog_ && now - *lastUnusableLog_ < std::chrono::minutes(1)) {
        ++unusableNotLogged_;
        return;
    }
    lastUnusableLog_ = now;
    if (unusableNotLogged_ > 0) {
        gf_log(fmt::format("{} ({} more unusable datagrams not logged)", line, unusableNotLogged_));
    } else {
        gf_log(line);
    }
    unusableNotLogged_ = 0;
}

void WeatherReader::onStop() {
    gf_log("QNH Reader has stopped");
}

void gf_weatherReaderThread(uint16_t port) {
    // The false selects the QNH Reader name and leaves trafficStatus untouched.
    gf_runUdpReader(weatherReader, port, false);
}

}  // namespace zeb
