#include "feed/rt_link.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/exit_restart.h"
#include "base/log.h"
#include "base/message_line.h"
#include "base/util/clocks.h"
#include "base/util/geodesy.h"
#include "base/window_status.h"
#include "feed/feed_state.h"
#include "feed/feed_status.h"
#include "feed/json_values.h"
#include "feed/rt_server.h"
#include "feed/traffic_manager_calls.h"
#include "simlink/user_aircraft.h"

namespace zeb {

namespace {

void lf_setLinkUp(bool up) {
    mainWindow.rtLinkUp.store(up);
    gf_invalidateRegion(WindowRegion::StatusBand);
}

// The shortest text that reads back as the same double (fixed unless scientific is shorter).
std::string lf_shortest(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The edition level of the handshake reply: 2 is the professional edition. A level that is not
// a number (also true or false, which the JSON library would read as 1 or 0) raises the
// library's type error; a fractional level counts by its whole part, and one beyond any int is
// simply not 2.
bool lf_levelIsProfessional(const nlohmann::json& level) {
    if (level.is_number_integer()) {
        return level.get<std::int64_t>() == 2;  // signed or unsigned; only 2 itself reads as 2
    }
    if (level.is_number_float()) {
        const double v = level.get<double>();
        return v >= 2.0 && v < 3.0;
    }
    throw nlohmann::json::type_error::create(302, "type must be number, but is " + std::string(level.type_name()),
                                             &level);
}

}  // namespace

std::string gf_userPositionMessage(double pitch, double bank, double heading, double altitude, double groundSpeed,
                                   double latDeg, double lonDeg) {
    return fmt::format("Qs121={};{};{:.6f};{};{};{:.6f};{:.6f}\r\n", std::llround(pitch * 100000),
                       std::llround(bank * 100000), heading, std::llround(altitude * 1000),
                       lf_shortest(groundSpeed * 1000), latDeg * degToRad, lonDeg * degToRad);
}

void lf_readRtVersion(const std::string& reply) {
    if (reply.empty()) {
        gf_showMessage("No RealTraffic version received?", true);
        rtProfessional.store(false);
        return;
    }
    const nlohmann::json doc = nlohmann::json::parse(reply);
    const auto& object = doc.get_ref<const nlohmann::json::object_t&>();
    const nlohmann::json& version = gf_jsonMember(object, "version");
    const nlohmann::json& level = gf_jsonMember(object, "level");
    const std::string versionText = gf_isEmptyJsonValue(version) ? "?" : version.get<std::string>();
    const bool professional = gf_isEmptyJsonValue(level) || lf_levelIsProfessional(level);
    rtProfessional.store(professional);
    gf_setWindowText(&MainWindow::rtEditionText,
                     fmt::format("RT{} edition: {}", professional ? " prof" : " stnd", versionText),
                     WindowRegion::StatusBand);
}

void gf_connectRealTraffic() {
    if (!rtOnThisPc.load()) {
        return;
    }
    struct ClearMessage {
        ~ClearMessage() { gf_clearMessage(); }
    } clearAtEnd;
    gf_showMessage(fmt::format("Waiting for RealTraffic to connect to {} ...", "Dorvantine"), true);
    gf_resetFeedState();
    if (rtServer.waitForClient()) {
        rtServer.sendDataPacket("Qs999=version\r\n");
        lf_readRtVersion(rtServer.receive());
        lf_setLinkUp(true);
        scanNowFlag.store(false);
        gf_log("RealTraffic connected");
    }
}

void gf_sendUserPosition() {
    if (!rtOnThisPc.load()) {
        return;
    }
    const UserAcData p = feedTrafficCalls.userAc();
    if (gf_inZeroBox(p.latitude, p.longitude)) {
        return;  // the simulator's position before a flight runs
    }
    if (rtServer.isConnected()) {
        const std::string text =
            gf_userPositionMessage(p.pitch, p.bank, p.heading, p.altitude, p.groundSpeed, p.latitude, p.longitude);
        if (!rtServer.sendDataPacket(text)) {
            // The link is lost: the live aircraft leave, the feed starts again when RealTraffic
            // is back.
            lf_setLinkUp(false);
            feedTrafficCalls.removeAllLiveAc();
            gf_resetFeedState();
            gf_showMessage(fmt::format("{} RealTraffic gone? Wait for RealTraffic to re-connect ...", gf_utcClock()),
                           true);
        }
        return;
    }
    if (exitReason.load() == ExitReason::NotYetSet && rtServer.waitForClient()) {
        // No new handshake: the edition found at the start of the traffic run stays.
        lf_setLinkUp(true);
        gf_showMessage(fmt::format("{} RealTraffic re-connected", gf_utcClock()), true);
        gf_clearMessage();
    }
}

void gf_sendSimTime(std::int64_t epochSeconds) {
    if (rtServer.isConnected() && epochSeconds > 0) {
        rtServer.sendDataPacket(fmt::format("Qs123={}\r\n", epochSeconds * 1000));
    }
}

void gf_readerStopped(bool trafficReader, std::string_view text) {
    gf_showMessage(
        fmt::format("The {} has stopped with an error: {}", trafficReader ? "TrafficReader " : "WeatherReader", text),
        true);
    readerErrorFlag.store(true);
}

}  // namespace zeb
